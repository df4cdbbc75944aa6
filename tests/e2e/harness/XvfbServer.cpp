#include "harness/XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <system_error>

namespace e2e {

XvfbServer::XvfbServer(ScreenSize size, int depth) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        throw std::system_error(errno, std::generic_category(), "pipe");
    }
    const std::string screen = std::to_string(size.Width) + "x" + std::to_string(size.Height) + "x" +
                               std::to_string(depth);
    ChildOptions keepPipe;
    keepPipe.InheritedFd = pipeFds[1];
    process_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-noreset", "-nolisten", "tcp",
                                 "-screen", "0", screen},
        keepPipe);
    close(pipeFds[1]);

    // The server writes its display number once it accepts connections.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (number.empty() || number.back() != '\n') {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{.fd = pipeFds[0], .events = POLLIN, .revents = 0};
        char buffer[16];
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
            close(pipeFds[0]);
            throw std::runtime_error("Xvfb " + screen + " did not start:\n" + Log());
        }
        const ssize_t count = read(pipeFds[0], buffer, sizeof buffer);
        if (count <= 0) {
            close(pipeFds[0]);
            throw std::runtime_error("Xvfb " + screen + " ended before it was ready:\n" + Log());
        }
        number.append(buffer, static_cast<std::size_t>(count));
    }
    close(pipeFds[0]);
    number.pop_back();
    displayName_ = ":" + number;
}

void XvfbServer::Kill() {
    process_->Kill(SIGKILL);
    process_->WaitFor(std::chrono::seconds(5));
}

}  // namespace e2e
