// A session bus that never lets a client in, played on a socket of the
// test's own that DBUS_SESSION_BUS_ADDRESS names for as long as it lives: it
// takes every connection and then keeps silent, or finishes the handshake
// and never answers Hello, or answers with garbage.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// The thread running Serve is the sole user of clients_ while it lives. The constructor starts it
// as its last step, once the other members are set, and the destructor joins it before it reads
// clients_ or closes a descriptor. That order is what lets the class do without a lock; a new
// method that touches clients_ from the test's thread would break it.
class HostileBus {
public:
    enum class Plays {
        Silent,    // reads nothing, says nothing
        NoHello,   // agrees to the handshake, then reads and never answers
        Garbage,   // answers the handshake with bytes that end no line
    };

    explicit HostileBus(Plays plays) : plays_(plays) {
        std::string folder = (std::filesystem::temp_directory_path() / "streicher-hostile-bus-XXXXXX").string();
        // mkdtemp writes the folder's final name over the six X characters in place, so it needs a
        // writable string and the name is only known afterwards.
        if (mkdtemp(folder.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        folder_ = folder;
        const std::string path = folder_ + "/bus";
        listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        int wake[2];
        if (listener_ < 0 || bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener_, 16) != 0 || pipe2(wake, O_CLOEXEC) != 0) {
            throw std::runtime_error("cannot listen on " + path);
        }
        wakeRead_ = wake[0];
        wakeWrite_ = wake[1];
        if (const char* previous = std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
            previous_ = previous;
        }
        // The socket already listens here, so a client that reads the variable and connects at
        // once is queued by the kernel even before the thread first accepts.
        setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + path).c_str(), 1);
        thread_ = std::thread([this] { Serve(); });
    }
    HostileBus(const HostileBus&) = delete;
    HostileBus& operator=(const HostileBus&) = delete;

    ~HostileBus() {
        // The byte makes the wake pipe readable, which ends the endless poll in Serve. The join
        // has to come before the closes, or the thread could still poll or accept on a descriptor
        // that is gone.
        const char end = 0;
        (void)!write(wakeWrite_, &end, 1);
        thread_.join();
        for (const int client : clients_) {
            close(client);
        }
        close(listener_);
        close(wakeRead_);
        close(wakeWrite_);
        std::filesystem::remove_all(folder_);
        // previous_ stays empty when the variable was not set, and then it is removed again and
        // not left as an empty value.
        if (previous_.empty()) {
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
        } else {
            setenv("DBUS_SESSION_BUS_ADDRESS", previous_.c_str(), 1);
        }
    }

    std::string Address() const { return "unix:path=" + folder_ + "/bus"; }

private:
    void Serve() {
        // Runs parallel to clients_: heard[i] holds what clients_[i] has sent, so both must grow
        // together.
        std::vector<std::string> heard;
        for (;;) {
            // The set is built anew each round. Slots 0 and 1 are the wake pipe and the listener,
            // so client i sits in slot i + 2.
            std::vector<pollfd> fds{{wakeRead_, POLLIN, 0}, {listener_, POLLIN, 0}};
            // A silent bus leaves its clients out of the poll, so their bytes stay unread and do
            // not wake the thread.
            if (plays_ != Plays::Silent) {
                for (const int client : clients_) {
                    fds.push_back({client, POLLIN, 0});
                }
            }
            poll(fds.data(), fds.size(), -1);
            if (fds[0].revents != 0) {
                return;
            }
            if (fds[1].revents != 0) {
                const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                if (client >= 0) {
                    clients_.push_back(client);
                    heard.emplace_back();
                }
            }
            // The bound is fds.size(), not clients_.size(): a client accepted just above has no
            // slot yet and is first polled in the next round.
            for (std::size_t i = 2; i < fds.size(); ++i) {
                if (fds[i].revents != 0) {
                    Answer(fds[i].fd, heard[i - 2]);
                }
            }
        }
    }

    // sd-bus sends its whole side of the handshake at once, BEGIN last.
    void Answer(int client, std::string& heard) const {
        std::array<char, 4096> chunk{};
        const ssize_t got = read(client, chunk.data(), chunk.size());
        if (got <= 0) {
            return;
        }
        // Looked up before the new bytes are added, so the answer goes out once, on the chunk that
        // completes BEGIN. Because heard accumulates, "BEG" followed by "IN\r\n" is found too.
        // Whatever comes later, such as Hello, is read and dropped.
        const bool begun = heard.find("BEGIN\r\n") != std::string::npos;
        heard.append(chunk.data(), static_cast<std::size_t>(got));
        if (begun || heard.find("BEGIN\r\n") == std::string::npos) {
            return;
        }
        const std::string answer = plays_ == Plays::NoHello
                                       ? "OK 0123456789abcdef0123456789abcdef\r\nAGREE_UNIX_FD\r\n"
                                       : std::string("\x17\x03\x03 no bus here \xff\xfe");
        (void)!send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
    }

    Plays plays_;
    std::string folder_;
    std::string previous_;
    int listener_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::vector<int> clients_;
    std::thread thread_;
};
