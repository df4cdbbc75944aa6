/*
 * Relays Wayland connections between clients and a compositor on one thread, which alone owns the
 * links. Bytes and descriptors read from one end are queued in a Stream, cut into whole messages,
 * and copied to the outgoing queue unless a fault replaces or drops them. Requests are parsed only
 * to learn which object ids are capture frames; events on those ids are then counted and changed.
 * The test's thread reaches the running relay through atomics, and ends it by a byte in a pipe.
 */
#include "harness/WaylandRelay.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <list>
#include <map>
#include <set>
#include <stdexcept>
#include <system_error>

namespace e2e {
namespace {

// Opcodes are positions within an interface, with requests and events counted apart, which is why
// two of wl_display's can both be 1.
constexpr std::uint32_t DisplayId = 1;
constexpr std::uint16_t DisplayGetRegistry = 1;  // request
constexpr std::uint16_t DisplayDeleteId = 1;     // event
constexpr std::uint16_t RegistryBind = 0;
constexpr std::size_t HeaderBytes = 8;
// libwayland takes at most this many descriptors with one read.
constexpr std::size_t MaxFdsPerSend = 28;
// Far above any id a client uses, below the compositor's own.
constexpr std::uint32_t UnusedIds = 1'000'000;

[[noreturn]] void ThrowErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

sockaddr_un Address(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = path.string();
    // The comparison is >= because the terminating null must fit too: with Linux's 108 bytes, the
    // longest name has 107.
    if (name.size() >= sizeof(address.sun_path)) {
        throw std::invalid_argument("socket path too long: " + name);
    }
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    return address;
}

// Index 0 is the first argument, at byte 8, and index 1 is at byte 12. The copy avoids reading
// through a pointer that may not be aligned; words are in the host's byte order, as on the wire.
std::uint32_t Word(const std::uint8_t* message, std::size_t index) {
    std::uint32_t word = 0;
    std::memcpy(&word, message + HeaderBytes + 4 * index, 4);
    return word;
}

void AppendWord(std::vector<std::uint8_t>& bytes, std::uint32_t word) {
    const auto* raw = reinterpret_cast<const std::uint8_t*>(&word);
    bytes.insert(bytes.end(), raw, raw + 4);
}

// The size counts the header itself: an event with one argument has 12 bytes, so with opcode 1 its
// second word is 0x000C0001.
void AppendHeader(std::vector<std::uint8_t>& bytes, std::uint32_t id, std::uint16_t opcode, std::size_t size) {
    AppendWord(bytes, id);
    AppendWord(bytes, static_cast<std::uint32_t>(size << 16) | opcode);
}

// One direction of a connection: what came in and is not yet a whole
// message, and what is to go out, with the descriptors that go with it.
struct Stream {
    // Neither end is owned here: a link's two streams share the same two sockets crosswise, and
    // Link closes them. The descriptors in Fds are owned by the stream until Send has passed them
    // on.
    int From = -1;
    int To = -1;
    std::vector<std::uint8_t> In;
    std::vector<std::uint8_t> Out;
    std::deque<int> Fds;
};

// Reads what is there into the stream; false at the end or on an error.
bool Receive(Stream& stream) {
    std::uint8_t bytes[16384];
    // The kernel discards descriptors that do not fit the control buffer, so it has ample room.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 253)];
    iovec io{bytes, sizeof bytes};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t got = recvmsg(stream.From, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
    if (got < 0) {
        // Nothing to read yet, or an interruption, is no end of the connection; Run tries again in
        // a later round.
        return errno == EAGAIN || errno == EINTR;
    }
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS) {
            // The length covers the control header as well: for two descriptors on a 64-bit
            // system, (24 - 16) / 4 = 2.
            const std::size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (std::size_t i = 0; i < count; ++i) {
                int fd = -1;
                std::memcpy(&fd, CMSG_DATA(header) + i * sizeof(int), sizeof(int));
                stream.Fds.push_back(fd);
            }
        }
    }
    stream.In.insert(stream.In.end(), bytes, bytes + got);
    return got > 0;
}

// Sends what the other end takes now; the descriptors go with the first
// bytes, so never after the message that carries them. False on an error.
bool Send(Stream& stream) {
    while (!stream.Out.empty()) {
        iovec io{stream.Out.data(), stream.Out.size()};
        msghdr message{};
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * MaxFdsPerSend)];
        const std::size_t fds = std::min(stream.Fds.size(), MaxFdsPerSend);
        if (fds > 0) {
            message.msg_control = control;
            message.msg_controllen = CMSG_SPACE(sizeof(int) * fds);
            cmsghdr* header = CMSG_FIRSTHDR(&message);
            header->cmsg_level = SOL_SOCKET;
            header->cmsg_type = SCM_RIGHTS;
            header->cmsg_len = CMSG_LEN(sizeof(int) * fds);
            for (std::size_t i = 0; i < fds; ++i) {
                std::memcpy(CMSG_DATA(header) + i * sizeof(int), &stream.Fds[i], sizeof(int));
            }
            // More than one read takes: one byte only, the rest with the next.
            if (stream.Fds.size() > MaxFdsPerSend) {
                io.iov_len = 1;
            }
        }
        // MSG_NOSIGNAL turns a closed peer into an error; otherwise SIGPIPE would end the whole
        // test process.
        const ssize_t sent = sendmsg(stream.To, &message, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent < 0) {
            // When the socket is full, the unsent bytes and descriptors stay queued, and Run polls
            // for room to write.
            return errno == EAGAIN || errno == EINTR;
        }
        // The kernel holds its own references to descriptors once they are sent, so these copies
        // must be closed or they would leak.
        for (std::size_t i = 0; i < fds; ++i) {
            close(stream.Fds.front());
            stream.Fds.pop_front();
        }
        // A send may take only part of the bytes; the loop goes on with the rest, by now without
        // the descriptors already sent.
        stream.Out.erase(stream.Out.begin(), stream.Out.begin() + sent);
    }
    return true;
}

// Hands each whole message in the stream to `each`, which puts what is to
// go on into Out; false when the stream holds no Wayland messages.
template <typename Each>
bool Messages(Stream& stream, Each&& each) {
    std::size_t at = 0;
    while (stream.In.size() - at >= HeaderBytes) {
        const std::uint8_t* message = stream.In.data() + at;
        std::uint32_t id = 0;
        std::uint32_t sizeAndOpcode = 0;
        std::memcpy(&id, message, 4);
        std::memcpy(&sizeAndOpcode, message + 4, 4);
        const std::size_t size = sizeAndOpcode >> 16;
        if (size < HeaderBytes || size % 4 != 0) {
            return false;
        }
        // The header is there but not the whole message. It stays at the front of In until more is
        // read: of 20 bytes that start with a 12-byte message, 8 remain.
        if (stream.In.size() - at < size) {
            break;
        }
        each(id, static_cast<std::uint16_t>(sizeAndOpcode & 0xFFFF), message, size);
        at += size;
    }
    // Erased once after the loop, as the message pointers handed to `each` point into In.
    stream.In.erase(stream.In.begin(), stream.In.begin() + static_cast<std::ptrdiff_t>(at));
    return true;
}

// A client and its own connection to the compositor.
struct Link {
    Stream Requests;
    Stream Events;
    std::set<std::uint32_t> Registries;
    std::map<std::uint32_t, std::string> Objects;  // the interfaces of those followed

    // Closes the descriptors never passed on and then both sockets, each once: the To of one
    // stream is the From of the other.
    ~Link() {
        for (Stream* stream : {&Requests, &Events}) {
            for (const int fd : stream->Fds) {
                close(fd);
            }
        }
        close(Requests.From);
        close(Events.From);
    }
};

void SetNonBlocking(int fd) {
    if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) {
        ThrowErrno("fcntl");
    }
}

}  // namespace

// The numbers are opcodes on the wire. Both requests put the new frame's id first, as Creation
// expects.
CaptureProtocol WlrScreencopy() {
    return {.Creations = {{"zwlr_screencopy_manager_v1", 0, "zwlr_screencopy_frame_v1"},
                          {"zwlr_screencopy_manager_v1", 1, "zwlr_screencopy_frame_v1"}},
            .Frame = "zwlr_screencopy_frame_v1",
            .Ready = 2,
            .Failed = 3,
            .FailedWords = 0};
}

CaptureProtocol ExtImageCopyCapture() {
    // A chain of two steps: the session's id must be learned from the manager's request before a
    // frame made from the session can be recognised.
    return {.Creations = {{"ext_image_copy_capture_manager_v1", 0, "ext_image_copy_capture_session_v1"},
                          {"ext_image_copy_capture_session_v1", 0, "ext_image_copy_capture_frame_v1"}},
            .Frame = "ext_image_copy_capture_frame_v1",
            .Ready = 3,
            .Failed = 4,
            .FailedWords = 1};
}

// readyOf_ is sized from the member protocols_, which is declared before it and so is already
// filled; the parameter has been moved from. The thread starts last, when the socket already
// listens, so a client may connect as soon as the constructor returns.
WaylandRelay::WaylandRelay(std::filesystem::path compositor, std::filesystem::path listenAt,
                           std::vector<CaptureProtocol> protocols)
    : compositor_(std::move(compositor)),
      socket_(std::move(listenAt)),
      protocols_(std::move(protocols)),
      readyOf_(protocols_.size()) {
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener_ < 0) {
        ThrowErrno("socket");
    }
    const sockaddr_un address = Address(socket_);
    if (bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 8) != 0 || pipe2(stop_, O_CLOEXEC) != 0) {
        // close may overwrite errno, so the cause is saved for ThrowErrno.
        const int error = errno;
        close(listener_);
        errno = error;
        ThrowErrno("listening at " + socket_.string());
    }
    thread_ = std::thread([this] { Run(); });
}

// The byte wakes Run from its poll. The thread must be joined before the descriptors it polls are
// closed, and the socket's file is removed by hand because closing does not do so.
WaylandRelay::~WaylandRelay() {
    const char stop = 0;
    (void)!write(stop_[1], &stop, 1);
    thread_.join();
    close(stop_[0]);
    close(stop_[1]);
    close(listener_);
    std::filesystem::remove(socket_);
}

int WaylandRelay::ReadyFramesOf(const std::string& frame) const {
    for (std::size_t i = 0; i < protocols_.size(); ++i) {
        if (protocols_[i].Frame == frame) {
            return readyOf_[i];
        }
    }
    throw std::invalid_argument("the relay follows no frames of " + frame);
}

// Looks up the object's interface and then the protocol. The pointer returned is into protocols_,
// so Run can derive the index of the protocol's counter from it.
const CaptureProtocol* WaylandRelay::FrameOf(const std::map<std::uint32_t, std::string>& objects,
                                             std::uint32_t id) const {
    const auto object = objects.find(id);
    if (object == objects.end()) {
        return nullptr;
    }
    for (const auto& protocol : protocols_) {
        if (protocol.Frame == object->second) {
            return &protocol;
        }
    }
    return nullptr;
}

void WaylandRelay::Run() {
    // A list builds each Link in place and never moves it; a copied Link would close the same
    // descriptors twice.
    std::list<Link> links;
    const sockaddr_un compositor = Address(compositor_);
    for (;;) {
        // Rebuilt for each round, since links come and go and what waits to be sent changes.
        std::vector<pollfd> watched{{stop_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
        for (const Link& link : links) {
            for (const Stream* stream : {&link.Requests, &link.Events}) {
                watched.push_back({stream->From, POLLIN, 0});
                // Asked about writing only while bytes wait: an idle socket is nearly always
                // writable, and poll would return at once, over and over.
                watched.push_back({stream->To, static_cast<short>(stream->Out.empty() ? 0 : POLLOUT), 0});
            }
        }
        if (poll(watched.data(), watched.size(), -1) < 0 && errno != EINTR) {
            return;
        }
        if (watched[0].revents != 0) {
            return;
        }
        if ((watched[1].revents & POLLIN) != 0) {
            const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            // Connected while still blocking, so that connect has finished before the socket is
            // made non-blocking.
            const int server = client < 0 ? -1 : socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (server >= 0 && connect(server, reinterpret_cast<const sockaddr*>(&compositor), sizeof compositor) == 0) {
                SetNonBlocking(server);
                Link& link = links.emplace_back();
                link.Requests.From = link.Events.To = client;
                link.Events.From = link.Requests.To = server;
                // Queued before anything from the compositor is read, so the client gets these
                // first. A flood of 3 sends ids 1000000 to 1000002, in 36 bytes.
                for (int i = 0; i < flood_; ++i) {
                    AppendHeader(link.Events.Out, DisplayId, DisplayDeleteId, HeaderBytes + 4);
                    AppendWord(link.Events.Out, UnusedIds + static_cast<std::uint32_t>(i));
                }
                ++connections_;
            } else {
                if (server >= 0) {
                    close(server);
                }
                if (client >= 0) {
                    close(client);
                }
            }
        }
        for (auto link = links.begin(); link != links.end();) {
            // In the steps below the call stands before `&& open`, so it is made even when an
            // earlier one failed. All links are tried whatever poll reported; the reads do not
            // wait when nothing is there.
            bool open = true;
            // The client's requests: which objects it makes of the protocol.
            open = Receive(link->Requests) && open;
            open = Messages(link->Requests,
                            [&](std::uint32_t id, std::uint16_t opcode, const std::uint8_t* message, std::size_t size) {
                                if (id == DisplayId && opcode == DisplayGetRegistry) {
                                    link->Registries.insert(Word(message, 0));
                                } else if (link->Registries.contains(id) && opcode == RegistryBind) {
                                    const std::uint32_t length = Word(message, 1);
                                    // A bind's words are the global's name, the string's length
                                    // with its null, the padded string, the version and the new
                                    // id. For "wl_shm" the length is 7 and padded is 2, so the id
                                    // is word 5 and the message has 32 bytes.
                                    const std::size_t padded = (length + 3) / 4;
                                    if (length > 0 && HeaderBytes + 4 * (padded + 4) <= size) {
                                        // Binds of other interfaces are recorded too; FrameOf and
                                        // the creations below pick out the ones that matter.
                                        link->Objects[Word(message, 2 + padded + 1)] = std::string(
                                            reinterpret_cast<const char*>(message + HeaderBytes + 8), length - 1);
                                    }
                                } else if (const auto object = link->Objects.find(id); object != link->Objects.end()) {
                                    for (const auto& protocol : protocols_) {
                                        for (const auto& creation : protocol.Creations) {
                                            if (creation.Parent == object->second && creation.Opcode == opcode &&
                                                size >= HeaderBytes + 4) {
                                                // Adding to a map leaves iterators valid, so
                                                // `object` can still be used for the remaining
                                                // creations.
                                                link->Objects[Word(message, 0)] = creation.Child;
                                            }
                                        }
                                    }
                                }
                                link->Requests.Out.insert(link->Requests.Out.end(), message, message + size);
                            }) &&
                   open;
            // The compositor's events: the frames' answers, as the fault has them.
            open = Receive(link->Events) && open;
            open = Messages(link->Events,
                            [&](std::uint32_t id, std::uint16_t opcode, const std::uint8_t* message, std::size_t size) {
                                if (id == DisplayId && opcode == DisplayDeleteId && size >= HeaderBytes + 4) {
                                    // The client may now use the id again for another object,
                                    // which would otherwise be taken for the old frame.
                                    link->Objects.erase(Word(message, 0));
                                } else if (const auto frame = FrameOf(link->Objects, id);
                                           frame != nullptr && opcode == frame->Ready) {
                                    // Counted before the fault is applied, so that failed and
                                    // dropped frames are included.
                                    ++readyFrames_;
                                    ++readyOf_[static_cast<std::size_t>(frame - protocols_.data())];
                                    // Read once, so that a change by the test's thread cannot fall
                                    // between the two comparisons.
                                    const FrameFault fault = fault_;
                                    if (fault == FrameFault::DropReady) {
                                        // Returning early skips the copy at the end, so the client
                                        // never sees this event.
                                        return;
                                    }
                                    if (fault == FrameFault::FailReady) {
                                        const auto words = static_cast<std::size_t>(frame->FailedWords);
                                        // Built for the same frame id: 8 bytes for a protocol
                                        // without failure arguments, 12 with a single zero word
                                        // for one that has one.
                                        AppendHeader(link->Events.Out, id, frame->Failed, HeaderBytes + 4 * words);
                                        for (std::size_t i = 0; i < words; ++i) {
                                            AppendWord(link->Events.Out, 0);
                                        }
                                        return;
                                    }
                                }
                                link->Events.Out.insert(link->Events.Out.end(), message, message + size);
                            }) &&
                   open;
            // What the compositor said last reaches the client before the end.
            const bool sent = Send(link->Requests) && Send(link->Events);
            if (open && sent) {
                ++link;
            } else {
                // Destroying the link closes both sockets, so the client and the compositor each
                // see the connection end.
                link = links.erase(link);
            }
        }
    }
}

}  // namespace e2e
