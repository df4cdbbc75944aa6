/*
 * Poses as an X display of its own and passes bytes between its clients and the real server,
 * holding each chunk back for a set delay in both directions. The constructor claims a free
 * display number, opens its sockets and starts the relay thread. That thread alone owns the
 * connections: it polls, stamps what it reads with a due time, and writes out what has come due.
 * The destructor wakes it through an eventfd, joins it and then gives the display number back.
 */
#include "harness/SlowLink.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <list>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace e2e {
namespace {

// X servers keep their sockets here and mark a display number as taken with a lock file.
std::string SocketPath(int number) {
    return "/tmp/.X11-unix/X" + std::to_string(number);
}

std::string LockPath(int number) {
    return "/tmp/.X" + std::to_string(number) + "-lock";
}

[[noreturn]] void Fail(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// A socket bound to the path; a leading '@' names Linux's abstract namespace,
// where Xlib looks first.
int Listen(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        Fail("socket");
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    // An abstract name is exactly as long as the length says, so no terminator is counted; a path
    // in the file system counts one. For display 200 both come to 22 bytes: 2 + 20 with the '@', 2
    // + 19 + 1 without.
    socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
    if (path.front() == '@') {
        address.sun_path[0] = '\0';
    } else {
        // A socket file left from an earlier run would make bind fail. The caller holds the
        // display's lock file by now, so the name is its own to clear.
        unlink(path.c_str());
        ++length;
    }
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 || listen(fd, 16) != 0) {
        close(fd);
        Fail("bind");
    }
    return fd;
}

// Returns -1 instead of throwing, as it is called on the relay thread, where an escaping exception
// would end the program.
int Connect(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0) {
            close(fd);
        }
        return -1;
    }
    return fd;
}

// A write may take only part of the data or be interrupted by a signal, so it goes on until all is
// written; false means the other end can take no more.
bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

using Clock = std::chrono::steady_clock;

struct Held {
    Clock::time_point Due;
    std::string Bytes;
};

// One client's connection and the relay's own to the server for it, with
// what each sent that the other has not been given yet.
struct Pair {
    int Client = -1;
    int Server = -1;
    std::deque<Held> FromClient;
    std::deque<Held> FromServer;
    bool ServerEnded = false;
    bool Broken = false;

    // Closing here means a pair must not be copied, or its descriptors would be closed twice. The
    // list builds pairs in place and does not move them.
    ~Pair() {
        close(Client);
        close(Server);
    }
};

}  // namespace

// The display name must start with its colon: ":0" and ":0.0" both give number 0.
SlowLink::SlowLink(const std::string& serverDisplay) : serverSocket_(SocketPath(std::stoi(serverDisplay.substr(1)))) {
    for (int number = 200; number < 1000 && number_ < 0; ++number) {
        // O_EXCL makes the claim atomic: where the lock file exists already, open fails and the
        // next number is tried.
        const int lock = open(LockPath(number).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
        if (lock < 0) {
            continue;
        }
        char pid[16];
        // The lock file's customary form is the process ID padded to ten columns and a newline, 11
        // bytes in all: process 1234 is written after six spaces.
        const int length = std::snprintf(pid, sizeof pid, "%10d\n", static_cast<int>(getpid()));
        WriteAll(lock, pid, static_cast<std::size_t>(length));
        close(lock);
        number_ = number;
    }
    if (number_ < 0) {
        throw std::runtime_error("no free display number for the slow link");
    }
    displayName_ = ":" + std::to_string(number_);
    listening_ = Listen(SocketPath(number_));
    abstract_ = Listen("@" + SocketPath(number_));
    wake_ = eventfd(0, EFD_CLOEXEC);
    // Started last, since the relay uses the sockets and the eventfd from its first round.
    relay_ = std::thread([this] { Relay(); });
}

SlowLink::~SlowLink() {
    const std::uint64_t one = 1;
    // An eventfd takes writes of eight bytes. The descriptors are closed only after the join, as
    // the thread polls them until then, and the lock file goes last so that the number stays
    // claimed while its socket file exists.
    WriteAll(wake_, reinterpret_cast<const char*>(&one), sizeof one);
    relay_.join();
    close(wake_);
    close(abstract_);
    close(listening_);
    unlink(SocketPath(number_).c_str());
    unlink(LockPath(number_).c_str());
}

void SlowLink::Relay() {
    std::list<Pair> pairs;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        std::vector<pollfd> watched = {{wake_, POLLIN, 0}, {listening_, POLLIN, 0}, {abstract_, POLLIN, 0}};
        auto next = Clock::time_point::max();
        for (const Pair& pair : pairs) {
            watched.push_back({pair.Client, POLLIN, 0});
            watched.push_back({pair.Server, static_cast<short>(pair.ServerEnded ? 0 : POLLIN), 0});
            for (const auto* held : {&pair.FromClient, &pair.FromServer}) {
                if (!held->empty()) {
                    // Only the front of a queue matters, since nothing behind it can leave
                    // earlier.
                    next = std::min(next, held->front().Due);
                }
            }
        }
        int timeout = -1;
        if (next != Clock::time_point::max()) {
            // Rounded up, so that poll does not return just before the chunk is due and spin: 2.3
            // ms left becomes 3. A chunk overdue gives 0, and with nothing held the -1 waits for a
            // descriptor alone.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
            timeout = static_cast<int>(std::max<long long>(left, 0));
        }
        if (poll(watched.data(), watched.size(), timeout) < 0 && errno != EINTR) {
            return;
        }
        if (watched[0].revents != 0) {
            return;
        }
        for (std::size_t listener = 1; listener <= 2; ++listener) {
            if ((watched[listener].revents & POLLIN) == 0) {
                continue;
            }
            const int client = accept4(watched[listener].fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                continue;
            }
            // A client whose server cannot be reached is hung up on at once, and the relay carries
            // on for the others.
            const int server = Connect(serverSocket_);
            if (server < 0) {
                close(client);
                continue;
            }
            pairs.emplace_back().Client = client;
            pairs.back().Server = server;
        }
        std::size_t index = 3;
        // The delay is read anew each round, so a change applies to bytes read from then on; those
        // already held keep their due time.
        const auto due = Clock::now() + std::chrono::milliseconds(delayMs_.load());
        for (Pair& pair : pairs) {
            const short fromClient = watched[index++].revents;
            const short fromServer = watched[index++].revents;
            if (fromClient != 0) {
                const ssize_t count = read(pair.Client, buffer.data(), buffer.size());
                if (count <= 0) {
                    // A client that hangs up ends the pair at once, with whatever was still held
                    // for either side. When the server ends, its last bytes are still delivered
                    // first.
                    pair.Broken = true;
                } else {
                    pair.FromClient.push_back({due, std::string(buffer.data(), static_cast<std::size_t>(count))});
                }
            }
            if (fromServer != 0) {
                const ssize_t count = read(pair.Server, buffer.data(), buffer.size());
                if (count <= 0) {
                    pair.ServerEnded = true;
                } else {
                    pair.FromServer.push_back({due, std::string(buffer.data(), static_cast<std::size_t>(count))});
                }
            }
        }
        // Taken again after the reads, so that with a delay of 0 the bytes leave in the round that
        // read them.
        const auto now = Clock::now();
        const auto handOn = [&](Pair& pair, std::deque<Held>& held, int to) {
            // Stopping at the first chunk not yet due keeps the bytes in order even when the delay
            // is lowered: one due at 60 ms behind one due at 100 ms waits for it.
            while (!pair.Broken && !held.empty() && held.front().Due <= now) {
                pair.Broken = !WriteAll(to, held.front().Bytes.data(), held.front().Bytes.size());
                held.pop_front();
            }
        };
        for (Pair& pair : pairs) {
            handOn(pair, pair.FromClient, pair.Server);
            handOn(pair, pair.FromServer, pair.Client);
        }
        pairs.remove_if([](const Pair& pair) { return pair.Broken || (pair.ServerEnded && pair.FromServer.empty()); });
    }
}

}  // namespace e2e
