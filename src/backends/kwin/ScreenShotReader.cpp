/*
 * Fetches the pixels of a box from KWin without blocking the event loop. The constructor asks for
 * the interface's version, Request stores a box, and Advance starts the capture once both are
 * there, whichever came last. The bus reply and the end of the pipe then arrive in either order:
 * CaptureReplied and PipeReadable note their halves in reply_ and pipeEnded_, and the later one
 * leads to Finish, which checks the picture and hands it to events_.Arrived. Errors go through
 * Fail, which drops what is pending; after a failure no further capture starts.
 */
#include "backends/kwin/ScreenShotReader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "backends/kwin/Texts.h"
#include "platform/OneLine.h"

namespace kwin {
namespace {

constexpr const char* Service = "org.kde.KWin";
constexpr const char* Path = "/org/kde/KWin/ScreenShot2";
constexpr const char* Interface = "org.kde.KWin.ScreenShot2";

constexpr const char* RefusedError = "org.kde.KWin.ScreenShot2.Error.NoAuthorized";
constexpr const char* CancelledError = "org.kde.KWin.ScreenShot2.Error.Cancelled";

// KWin's words reach a line of the user's box.
using platform::OneLine;

// Rounds to tenths and writes a German decimal comma, leaving out a zero tenth: 1250 ms makes 13
// tenths and "1,3 s", 5000 ms makes "5 s".
std::string Seconds(std::chrono::milliseconds time) {
    const auto tenths = (time.count() + 50) / 100;
    return std::to_string(tenths / 10) + (tenths % 10 != 0 ? "," + std::to_string(tenths % 10) : "") + " s";
}

}  // namespace

// The read end of the pipe KWin writes the picture into.
class ScreenShotReader::Pipe {
public:
    // Takes over fd, which the destructor closes; a copy would close the same descriptor twice.
    explicit Pipe(int fd) : fd_(fd) {}
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    ~Pipe() { close(fd_); }
    int Fd() const { return fd_; }

private:
    int fd_;
};

ScreenShotReader::ScreenShotReader(loop::EventLoop& loop, overlay::ReaderEvents events,
                                   std::chrono::milliseconds patience)
    : loop_(loop),
      events_(std::move(events)),
      failure_(loop, [this](const std::string& reason) { events_.Failed(reason); }),
      patience_(patience),
      bus_(std::make_unique<dbus::Bus>(loop)) {
    bus_->OnLost([this](const dbus::Error& error) {
        Fail(texts::BusLost(OneLine(error.what())));
    });
    dbus::MessagePtr get =
        bus_->MethodCall(Service, Path, "org.freedesktop.DBus.Properties", "Get");
    dbus::Check(sd_bus_message_append(get.get(), "ss", Interface, "Version"), texts::AskingForVersion);
    versionCall_ = bus_->Call(std::move(get), patience_, [this](const dbus::Reply& reply) { VersionReplied(reply); });
}

// Defined here because unique_ptr can delete a Pipe only where the class is complete. Members go
// in reverse order, so the watches end before pipe_ closes and the calls before bus_ goes.
ScreenShotReader::~ScreenShotReader() = default;

void ScreenShotReader::Request(const mask::Box& box) {
    if (failure_.Failed()) {
        return;
    }
    // Replaces a box still waiting for the version, so only the latest one is captured.
    asked_ = box;
    Advance();
}

void ScreenShotReader::VersionReplied(const dbus::Reply& reply) {
    if (reply.Failure()) {
        Fail(texts::NotOffered(Interface, OneLine(reply.Failure()->what())));
        return;
    }
    std::uint32_t version = 0;
    try {
        // The property comes wrapped in a variant; one that holds anything but a uint32 ends in
        // NoVersion.
        dbus::Check(sd_bus_message_enter_container(reply.Message(), 'v', "u"), texts::ReadingVersion);
        dbus::Check(sd_bus_message_read_basic(reply.Message(), 'u', &version), texts::ReadingVersion);
    } catch (const dbus::Error& error) {
        Fail(texts::NoVersion(Interface, OneLine(error.what())));
        return;
    }
    version_ = version;
    Advance();
}

void ScreenShotReader::Advance() {
    if (failure_.Failed() || !version_ || asked_.Empty()) {
        return;
    }
    // Emptying asked_ keeps a later Advance from starting the same capture again.
    area_ = std::exchange(asked_, {});
    askedScale_ = events_.Scale();
    reply_.reset();
    pipeEnded_ = false;
    bytes_ = 0;
    int ends[2];
    // Nonblocking lets PipeReadable read until EAGAIN without stalling the loop. Close-on-exec
    // keeps a child process from inheriting the write end, which would hold back the picture's
    // end.
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        Fail(texts::NoPipe(std::strerror(errno)));
        return;
    }
    pipe_ = std::make_unique<Pipe>(ends[0]);
    // The message takes a copy of the write end; KWin's closing its own is
    // the picture's end.
    const Pipe writeEnd(ends[1]);
    try {
        dbus::MessagePtr call = bus_->MethodCall(Service, Path, Interface, "CaptureArea");
        constexpr const char* what = texts::AskingForPicture;
        sd_bus_message* message = call.get();
        dbus::Check(sd_bus_message_append(message, "iiuu", area_.Left, area_.Top,
                                          static_cast<std::uint32_t>(area_.Width()),
                                          static_cast<std::uint32_t>(area_.Height())),
                    what);
        dbus::Check(sd_bus_message_open_container(message, 'a', "{sv}"), what);
        // The output's own pixels, where it scales the screen.
        dbus::Check(sd_bus_message_append(message, "{sv}", "native-resolution", "b", 1), what);
        if (*version_ >= HidesCallerFrom) {
            dbus::Check(sd_bus_message_append(message, "{sv}", "hide-caller-windows", "b", 1), what);
        }
        dbus::Check(sd_bus_message_close_container(message), what);
        dbus::Check(sd_bus_message_append(message, "h", writeEnd.Fd()), what);
        // The capture's own deadline, reply and pixels, comes first.
        call_ = bus_->Call(std::move(call), 2 * patience_,
                           [this](const dbus::Reply& reply) { CaptureReplied(reply); });
    } catch (const dbus::Error& error) {
        Fail(texts::CannotAsk(OneLine(error.what())));
        return;
    }
    pipeWatch_ = loop_.WatchFd(pipe_->Fd(), loop::EventLoop::Ready::Readable, [this] { PipeReadable(); });
    // With the default patience this fires after 5 s, before the bus call's 10 s. It runs on after
    // the reply, so a picture that stalls in the pipe fails too.
    deadline_ = loop_.After(patience_, [this] {
        Fail(texts::TooLate(Seconds(patience_)));
    });
}

void ScreenShotReader::CaptureReplied(const dbus::Reply& reply) {
    if (reply.Failure() && reply.Failure()->Name() == RefusedError) {
        Fail(texts::Refused + texts::KWinSays(OneLine(reply.Failure()->what())));
        return;
    }
    // A KWin that cancels its first capture cancels them all.
    if (reply.Failure() && reply.Failure()->Name() == CancelledError && !delivered_) {
        Fail(texts::NoScreenShots + texts::KWinSays(OneLine(reply.Failure()->what())));
        return;
    }
    // A cancelled capture also lands here once a picture has been delivered, as KWin has then
    // shown that it can give one.
    if (reply.Failure()) {
        Fail(texts::NoPicture(OneLine(reply.Failure()->what())));
        return;
    }
    try {
        reply_ = ReadCaptureReply(reply.Message());
    } catch (const dbus::Error& error) {
        Fail(texts::Unreadable(OneLine(error.what())));
        return;
    }
    // Refused before the rest of it is read.
    if (const std::string oversize = Oversize(*reply_, Most()); !oversize.empty()) {
        Fail(oversize);
        return;
    }
    // If the pipe is still open, PipeReadable calls Finish when it reaches the end.
    if (pipeEnded_) {
        // Not from within sd-bus's turn: the owner may ask for more.
        later_ = loop_.After(std::chrono::milliseconds(0), [this] { Finish(); });
    }
}

MostPicture ScreenShotReader::Most() const {
    // The larger of the scales when the picture was asked for and now, so
    // that a picture taken as the output's scale changed still counts.
    const auto scale = static_cast<std::size_t>(std::max({askedScale_, events_.Scale(), 1}));
    // A box of 100 x 50 at scale 2 gives 200 x 100 pixels; MostPicture pads the rows from 800 to
    // 832 bytes, so 83200 bytes are the most.
    return {static_cast<std::size_t>(area_.Width()) * scale, static_cast<std::size_t>(area_.Height()) * scale};
}

void ScreenShotReader::PipeReadable() {
    const MostPicture most = Most();
    for (;;) {
        if (bytes_ > most.Bytes()) {
            Fail(texts::MoreBytes(most.Bytes(), most.Width, most.Height));
            return;
        }
        // Grows only when full: 4096 words at first, then doubling up to the cap, 20801 words for
        // 83200 bytes. The check above keeps bytes_ within the most, so the cap exceeds the
        // present size and read is not given a length of zero, whose result would look like the
        // pipe's end.
        if (bytes_ == pixels_.size() * sizeof(std::uint32_t)) {
            // Room for one word beyond the most there can be, which a picture
            // too large fills.
            pixels_.resize(std::min(std::max<std::size_t>(pixels_.size() * 2, 4096),
                                    most.Bytes() / sizeof(std::uint32_t) + 1));
        }
        // The offset is in bytes because a read may stop in the middle of a pixel.
        char* into = reinterpret_cast<char*>(pixels_.data()) + bytes_;
        const ssize_t got = read(pipe_->Fd(), into, pixels_.size() * sizeof(std::uint32_t) - bytes_);
        if (got > 0) {
            bytes_ += static_cast<std::size_t>(got);
        } else if (got == 0) {
            pipeEnded_ = true;
            // An ended pipe stays ready and would call again at each turn. The watch goes before
            // its descriptor is closed.
            pipeWatch_.reset();
            pipe_.reset();
            // The end can come before the reply, even with nothing written; CaptureReplied then
            // decides what happens.
            if (reply_) {
                Finish();
            }
            return;
        } else if (errno == EAGAIN) {
            return;
        } else if (errno != EINTR) {
            Fail(texts::PipeUnreadable(std::strerror(errno)));
            return;
        }
    }
}

// Needs reply_ set and the pipe ended. The deadline goes first, so that it cannot fail a capture
// that is already complete.
void ScreenShotReader::Finish() {
    deadline_.reset();
    call_.reset();
    const CaptureReply reply = *reply_;
    reply_.reset();
    if (const std::string flaw = Flaw(reply, bytes_); !flaw.empty()) {
        Fail(flaw);
        return;
    }
    // The rows are a pointer into pixels_, which the next capture overwrites. The stride is passed
    // in words: 832 bytes become 208.
    const overlay::Read read{area_, overlay::PixelRows{pixels_.data(), static_cast<int>(reply.Width),
                                                 static_cast<int>(reply.Height), reply.Stride / 4, false}};
    // Set before Arrived, from which the owner may already request the next capture.
    delivered_ = true;
    events_.Arrived(read);
}

// Cleans up only where failure_ accepts the reason. bus_ stays, since Fail can be running inside
// one of its callbacks.
void ScreenShotReader::Fail(std::string reason) {
    if (failure_.Fail(std::move(reason))) {
        versionCall_.reset();
        call_.reset();
        pipeWatch_.reset();
        pipe_.reset();
        deadline_.reset();
        later_.reset();
    }
}

dbus::ServiceLook LookAtScreenShot(std::chrono::milliseconds limit) {
    return dbus::LookAtService(Service, Path, Interface, 'u', limit);
}

}  // namespace kwin
