#include "harness/XServerStart.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <stdexcept>
#include <system_error>

namespace e2e {
namespace {

// Compositors give their own Xwayland the lowest free display number, and
// some look no further than the first few dozen (sway: 0 to 32; Mutter: 50
// from 0, two at a time; KWin: below 100). So the servers the tests start
// themselves stay well above, each on a number picked at random, so that tests
// side by side seldom meet and one that does tries another.
constexpr int FirstNumber = 1000;
constexpr int Numbers = 9000;
constexpr int Tries = 20;

// What a server says when another holds its display number: a live lock, a
// stale lock another user left, or a socket in use.
bool NumberTaken(const std::string& log) {
    constexpr std::array taken{"Server is already active for display", "Could not create server lock file",
                               "Cannot establish any listening sockets"};
    for (const char* words : taken) {
        if (log.find(words) != std::string::npos) {
            return true;
        }
    }
    return false;
}

std::string LockPath(int number) {
    return "/tmp/.X" + std::to_string(number) + "-lock";
}

std::string SocketPath(int number) {
    return "/tmp/.X11-unix/X" + std::to_string(number);
}

// Whether the lock names a process that is gone; a lock being written, or
// one that names no process, is not.
bool StaleLock(const std::string& path) {
    std::ifstream lock(path);
    long holder = 0;
    return lock >> holder && holder > 0 && kill(static_cast<pid_t>(holder), 0) != 0 && errno == ESRCH;
}

// Whether a socket file is there that no one listens on.
bool DeadSocket(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        throw std::system_error(errno, std::generic_category(), "socket");
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const bool refused = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
                         errno == ECONNREFUSED;
    close(fd);
    return refused;
}

// The server on display `number`, or none when the number was taken.
std::optional<StartedXServer> StartOn(int number, std::vector<std::string> argv, const ChildOptions& options,
                                      const std::string& what) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        throw std::system_error(errno, std::generic_category(), "pipe");
    }
    ChildOptions keepPipe = options;
    keepPipe.InheritedFd = pipeFds[1];
    argv.insert(argv.end(), {":" + std::to_string(number), "-displayfd", std::to_string(pipeFds[1])});
    StartedXServer server;
    server.Process = std::make_unique<ChildProcess>(argv, keepPipe);
    close(pipeFds[1]);

    // The server writes its display number once it accepts connections.
    std::string told;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (told.empty() || told.back() != '\n') {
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
            // It ends on its own after saying why; the number it could not
            // have is worth another try.
            server.Process->WaitFor(std::chrono::seconds(5));
            const std::string log = server.Process->StandardError();
            if (NumberTaken(log)) {
                return std::nullopt;
            }
            throw std::runtime_error(what + " ended before it was ready:\n" + log);
        }
        told.append(buffer, static_cast<std::size_t>(count));
    }
    close(pipeFds[0]);
    server.DisplayName = ":" + std::to_string(number);
    return server;
}

}  // namespace

void ClearStaleDisplays(int end) {
    for (int number = 0; number < end; ++number) {
        const std::string lock = LockPath(number);
        // A live lock is its holder's to keep, sockets and all.
        if (access(lock.c_str(), F_OK) == 0 && !StaleLock(lock)) {
            continue;
        }
        unlink(lock.c_str());
        if (DeadSocket(SocketPath(number))) {
            unlink(SocketPath(number).c_str());
        }
    }
}

StartedXServer StartXServer(const std::vector<std::string>& argv, const ChildOptions& options,
                            const std::string& what) {
    std::random_device random;
    std::uniform_int_distribution<int> pick(FirstNumber, FirstNumber + Numbers - 1);
    std::string tried;
    for (int attempt = 0; attempt < Tries; ++attempt) {
        const int number = pick(random);
        if (auto server = StartOn(number, argv, options, what)) {
            return std::move(*server);
        }
        tried += " :" + std::to_string(number);
    }
    throw std::runtime_error(what + " found every display number it tried taken:" + tried);
}

void MakeSocketFolder(const std::filesystem::path& folder) {
    if (std::filesystem::is_directory(folder)) {
        return;
    }
    // Made beside it under a name of its own, given its mode, and put in
    // place only where nothing has come there meanwhile.
    std::string pattern = folder.string() + ".XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "making a folder beside " + folder.string());
    }
    const std::filesystem::path made = pattern;
    if (chmod(made.c_str(), 01777) != 0) {
        const int error = errno;
        std::filesystem::remove(made);
        throw std::system_error(error, std::generic_category(), "chmod " + made.string());
    }
    if (renameat2(AT_FDCWD, made.c_str(), AT_FDCWD, folder.c_str(), RENAME_NOREPLACE) != 0) {
        const int error = errno;
        std::filesystem::remove(made);
        if (error != EEXIST) {
            throw std::system_error(error, std::generic_category(), "putting " + folder.string() + " in place");
        }
    }
}

}  // namespace e2e
