#include "FakeKWin.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <string_view>

using namespace std::chrono_literals;

namespace {

// The 5 counts the dictionary's entries, each a key, a type and a value. The variadic call checks
// no types, so what goes with "u" must be 32 bits wide, as 6u is. The stride has no padding: 60
// pixels give 240 bytes.
int ReplyPicture(sd_bus_message* call, std::uint32_t width, std::uint32_t height) {
    return sd_bus_reply_method_return(call, "a{sv}", 5, "type", "s", "raw", "width", "u", width, "height", "u", height,
                                      "stride", "u", width * 4, "format", "u", 6u);
}

}  // namespace

// The table is static because sd-bus keeps using it after registration, and this is handed to the
// handlers as their self, so the object must stay where it is. Without a version the name is taken
// all the same, but no object stands behind it.
FakeKWin::FakeKWin(PollLoop& loop, std::optional<std::uint32_t> version) : loop_(loop), version_(version), bus_(loop) {
    static sd_bus_vtable table[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_PROPERTY("Version", "u", Version, 0, SD_BUS_VTABLE_PROPERTY_CONST),
        SD_BUS_METHOD("CaptureArea", "iiuua{sv}h", "a{sv}", CaptureArea, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_VTABLE_END,
    };
    if (version_) {
        sd_bus_slot* slot = nullptr;
        dbus::Check(sd_bus_add_object_vtable(bus_.Raw(), &slot, "/org/kde/KWin/ScreenShot2",
                                             "org.kde.KWin.ScreenShot2", table, this),
                    "Serving ScreenShot2");
        table_.reset(slot);
    }
    dbus::Check(sd_bus_request_name(bus_.Raw(), "org.kde.KWin", 0), "Taking KWin's name");
    // Makes the loop watch the connection.
    ping_ = bus_.Call(bus_.MethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId"),
                      5s, [](const dbus::Reply&) {});
}

// Closes what a silent answer or an unfinished huge picture left open. WriteHuge takes its pipe
// off the list when it closes it, so no descriptor is closed twice.
FakeKWin::~FakeKWin() {
    for (int fd : openPipes_) {
        close(fd);
    }
}

int FakeKWin::Version(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* self,
                      sd_bus_error*) {
    // The optional holds a value here, since the table with this property is registered only when
    // a version was given.
    return sd_bus_message_append(reply, "u", *static_cast<FakeKWin*>(self)->version_);
}

// Reads the arguments in the order of the signature, carrying the first error along in r. A
// negative return makes sd-bus answer with an error; 1 means the call is taken care of and the
// reply may come later.
int FakeKWin::CaptureArea(sd_bus_message* call, void* self, sd_bus_error*) {
    auto* kwin = static_cast<FakeKWin*>(self);
    Asked asked;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int r = sd_bus_message_read(call, "iiuu", &asked.Area.Left, &asked.Area.Top, &width, &height);
    // The call brings a corner and a size, the box keeps edges: left 100 and width 60 give right
    // 160.
    asked.Area.Right = asked.Area.Left + static_cast<int>(width);
    asked.Area.Bottom = asked.Area.Top + static_cast<int>(height);
    r = r < 0 ? r : sd_bus_message_enter_container(call, 'a', "{sv}");
    // Entering yields 0 at the end of the array, which ends the loop. sd-bus stores a D-Bus
    // boolean as an int, hence the type of value.
    while (r >= 0 && sd_bus_message_enter_container(call, 'e', "sv") > 0) {
        const char* key = nullptr;
        int value = 0;
        sd_bus_message_read(call, "s", &key);
        sd_bus_message_read(call, "v", "b", &value);
        if (std::string_view(key) == "native-resolution") {
            asked.NativeResolution = value != 0;
        } else if (std::string_view(key) == "hide-caller-windows") {
            asked.HideCallerWindows = value != 0;
        }
        sd_bus_message_exit_container(call);
    }
    r = r < 0 ? r : sd_bus_message_exit_container(call);
    int fd = -1;
    r = r < 0 ? r : sd_bus_message_read(call, "h", &fd);
    if (r < 0) {
        return r;
    }
    kwin->Calls.push_back(asked);
    // The descriptor read from the message belongs to the message and is closed with it; the
    // duplicate can be written to after the handler has returned.
    const int pipe = dup(fd);
    const mask::Box area = asked.Area;
    const int rows = static_cast<int>(height) * kwin->Scale;
    // Runs before the handler returns in each case that uses it, so the bare pointer to the call
    // suffices. At Scale 2 a box of 60 × 60 is announced as 120 × 120.
    auto reply = [kwin, call, area] {
        const auto side = static_cast<std::uint32_t>(kwin->Scale);
        return ReplyPicture(call, static_cast<std::uint32_t>(area.Width()) * side,
                            static_cast<std::uint32_t>(area.Height()) * side);
    };
    switch (kwin->Answers) {
    case Answer::PixelsThenReply:
        kwin->Write(pipe, area, rows);
        close(pipe);
        return reply();
    case Answer::ReplyThenPixels:
        kwin->later_.push_back(kwin->loop_.After(20ms, [kwin, pipe, area, rows] {
            kwin->Write(pipe, area, rows);
            close(pipe);
        }));
        return reply();
    case Answer::Refuse:
        close(pipe);
        return sd_bus_reply_method_errorf(call, "org.kde.KWin.ScreenShot2.Error.NoAuthorized",
                                          "The process is not authorized to take a screenshot");
    case Answer::Cancel:
        close(pipe);
        return sd_bus_reply_method_errorf(call, "org.kde.KWin.ScreenShot2.Error.Cancelled", "Screenshot got cancelled");
    case Answer::ShortPixels:
        // At Scale 1 a 60 × 60 box gets 59 rows, 14160 bytes, while the reply still announces 60.
        kwin->Write(pipe, area, rows - 1);
        close(pipe);
        return reply();
    case Answer::Silent:
        // Holding the duplicate open keeps the reader from seeing the end of the pipe, and the
        // reference keeps the call alive without a reply.
        kwin->openPipes_.push_back(pipe);
        kwin->unanswered_.emplace_back(sd_bus_message_ref(call));
        return 1;
    case Answer::HugeReplyThenPixels:
        kwin->WriteHuge(pipe, [] {});
        return ReplyPicture(call, Huge, Huge);
    case Answer::HugePixelsThenReply: {
        // The vector's reference keeps the message alive until the reply; growth of the vector
        // moves the pointers, not the message.
        sd_bus_message* held = kwin->unanswered_.emplace_back(sd_bus_message_ref(call)).get();
        kwin->WriteHuge(pipe, [held] { ReplyPicture(held, Huge, Huge); });
        return 1;
    }
    }
    return -EINVAL;
}

void FakeKWin::WriteHuge(int pipe, std::function<void()> ended) {
    HugeBytesWritten = 0;
    HugeEnded = false;
    // Reader and writer share one thread, so a write that blocked on a full pipe would keep the
    // reader from ever emptying it.
    fcntl(pipe, F_SETFL, fcntl(pipe, F_GETFL) | O_NONBLOCK);
    openPipes_.push_back(pipe);
    // The lambda keeps this address, which a std::list leaves valid when later watches are added.
    auto* watch = &later_.emplace_back();
    *watch = loop_.WatchFd(pipe, loop::EventLoop::Ready::Writable, [this, pipe, watch, ended = std::move(ended)] {
        static const std::vector<char> zeros(1 << 16);
        // 8000 × 8000 × 4 = 256,000,000 bytes, written in pieces of at most 64 KiB.
        const std::size_t total = std::size_t{Huge} * Huge * 4;
        // A pipe the reader closed fails the write, and is no signal to end
        // the test.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        sigset_t before;
        pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
        const ssize_t wrote = write(pipe, zeros.data(), std::min(zeros.size(), total - HugeBytesWritten));
        // Saved at once, as the signal calls below may change errno.
        const int error = errno;
        const timespec none{};
        // Takes a pending SIGPIPE away without waiting; otherwise it would strike as soon as the
        // old mask is restored.
        while (sigtimedwait(&pipeSignal, nullptr, &none) == SIGPIPE) {
        }
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        if (wrote > 0) {
            HugeBytesWritten += static_cast<std::size_t>(wrote);
        }
        // EAGAIN only means the pipe is full for now, and the next readiness goes on from
        // HugeBytesWritten.
        if (HugeBytesWritten == total || (wrote < 0 && error != EAGAIN)) {
            std::erase(openPipes_, pipe);
            close(pipe);
            HugeEnded = true;
            // Resetting the watch may destroy this lambda with its captures, so ended is copied
            // out first and only the copy is used afterwards.
            const std::function<void()> then = ended;
            watch->reset();
            then();
        }
    });
}

void FakeKWin::Write(int fd, const mask::Box& area, int rows) const {
    const int width = area.Width() * Scale;
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels.push_back(PixelAt(area.Left * Scale + x, area.Top * Scale + y));
        }
    }
    const auto bytes = pixels.size() * sizeof(std::uint32_t);
    // The pictures of the tests fit into a pipe's buffer.
    if (write(fd, pixels.data(), bytes) != static_cast<ssize_t>(bytes)) {
        throw std::runtime_error("the picture did not fit into the pipe");
    }
}
