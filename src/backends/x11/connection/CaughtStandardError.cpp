/*
 * Puts the write end of a pipe in place of descriptor 2 and keeps a duplicate of the old one,
 * which Release restores before it drains the pipe. The duplicate doubles as the state: while it
 * is negative nothing is caught, so after a failed set-up, or on a second call, Release returns an
 * empty text.
 */
#include "backends/x11/connection/CaughtStandardError.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>

namespace x11 {

CaughtStandardError::CaughtStandardError() {
    std::array<int, 2> ends{};
    if (pipe2(ends.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    // Numbers below 3 are ruled out, so the copy cannot land on a standard descriptor that happens
    // to be closed.
    terminal_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (terminal_ < 0 || dup2(ends[1], STDERR_FILENO) < 0) {
        close(ends[0]);
        close(ends[1]);
        if (terminal_ >= 0) {
            close(terminal_);
        }
        terminal_ = -1;
        return;
    }
    close(ends[1]);
    reader_ = ends[0];
}

CaughtStandardError::~CaughtStandardError() {
    Release();
}

int CaughtStandardError::Terminal() const {
    return terminal_ >= 0 ? terminal_ : STDERR_FILENO;
}

std::string CaughtStandardError::Release() {
    std::string text;
    if (terminal_ < 0) {
        return text;
    }
    dup2(terminal_, STDERR_FILENO);
    close(terminal_);
    terminal_ = -1;
    // The pipe does not block: a library that writes more than it holds loses
    // the rest rather than stalling the program.
    std::array<char, 512> chunk{};
    for (ssize_t count; (count = read(reader_, chunk.data(), chunk.size())) > 0;) {
        text.append(chunk.data(), static_cast<std::size_t>(count));
    }
    close(reader_);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

}  // namespace x11
