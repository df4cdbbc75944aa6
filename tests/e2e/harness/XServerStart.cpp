#include "harness/XServerStart.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <system_error>

namespace e2e {

StartedXServer StartXServer(std::vector<std::string> argv, const ChildOptions& options, const std::string& what) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        throw std::system_error(errno, std::generic_category(), "pipe");
    }
    ChildOptions keepPipe = options;
    keepPipe.InheritedFd = pipeFds[1];
    argv.insert(argv.end(), {"-displayfd", std::to_string(pipeFds[1])});
    StartedXServer server;
    server.Process = std::make_unique<ChildProcess>(argv, keepPipe);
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
            throw std::runtime_error(what + " did not start:\n" + server.Process->StandardError());
        }
        const ssize_t count = read(pipeFds[0], buffer, sizeof buffer);
        if (count <= 0) {
            close(pipeFds[0]);
            throw std::runtime_error(what + " ended before it was ready:\n" + server.Process->StandardError());
        }
        number.append(buffer, static_cast<std::size_t>(count));
    }
    close(pipeFds[0]);
    number.pop_back();
    server.DisplayName = ":" + number;
    return server;
}

}  // namespace e2e
