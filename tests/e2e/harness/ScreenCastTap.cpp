/*
 * Asks Mutter over D-Bus to record the whole output, learns from a signal which PipeWire node
 * carries the stream, and starts a gst-launch-1.0 child that writes raw frames of that node into a
 * pipe. A reader thread cuts the byte stream into frames and publishes each whole one under the
 * mutex, where Shot waits for it. The frame counter tells Shot that something newer has come, and
 * the ended flag that nothing more will. The bus connection stays open until the child and the
 * thread are gone.
 */
#include "harness/ScreenCastTap.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "harness/Eventually.h"

namespace e2e {
namespace {

constexpr const char* Service = "org.gnome.Mutter.ScreenCast";
constexpr auto StartTimeout = std::chrono::seconds(20);
// pipewiresrc sends its latest frame again after this long without a new one.
constexpr int KeepAliveMilliseconds = 100;

// For sd-bus results: these calls return a negative errno on failure, so the text ends in the
// positive number, as in "sd_bus_new: 12" for -12.
void Check(int result, const std::string& what) {
    if (result < 0) {
        throw std::runtime_error(what + ": " + std::to_string(-result));
    }
}

// A call answered with one object path.
std::string CallForPath(sd_bus* bus, const char* path, const char* interface, const char* member,
                        sd_bus_message* call) {
    // The message text belongs to the error, so it is copied out before the error is freed. A
    // timeout of 0 leaves sd-bus its default one. The call message stays the caller's to release.
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    const int result = sd_bus_call(bus, call, 0, &error, &reply);
    const std::string failure = error.message != nullptr ? error.message : "";
    sd_bus_error_free(&error);
    if (result < 0) {
        throw std::runtime_error(std::string(member) + " at " + path + " of " + interface + ": " + failure);
    }
    const char* made = nullptr;
    Check(sd_bus_message_read(reply, "o", &made), member);
    // The path read points into the reply's own memory, so it has to be copied before the reply is
    // released.
    std::string out = made;
    sd_bus_message_unref(reply);
    return out;
}

struct NodeWait {
    std::uint32_t Node = 0;
    bool Seen = false;
};

// Runs inside sd_bus_process on the constructor's thread, so the wait needs no lock. A signal that
// does not hold a single u leaves Seen false, and the wait goes on.
int StreamAdded(sd_bus_message* signal, void* wait, sd_bus_error*) {
    auto* node = static_cast<NodeWait*>(wait);
    if (sd_bus_message_read(signal, "u", &node->Node) >= 0) {
        node->Seen = true;
    }
    return 0;
}

}  // namespace

ScreenCastTap::ScreenCastTap(const HeadlessMutter& mutter) : size_(mutter.Output()) {
    latest_.Area = {0, 0, size_.Width, size_.Height};
    Check(sd_bus_new(&bus_), "sd_bus_new");
    Check(sd_bus_set_address(bus_, mutter.BusAddress().c_str()), "sd_bus_set_address");
    Check(sd_bus_set_bus_client(bus_, 1), "sd_bus_set_bus_client");
    Check(sd_bus_start(bus_), "connecting to the session bus");

    sd_bus_message* create = nullptr;
    Check(sd_bus_message_new_method_call(bus_, &create, Service, "/org/gnome/Mutter/ScreenCast", Service,
                                         "CreateSession"),
          "CreateSession");
    // The 0 is the number of entries in the dictionary of options, here an empty one.
    Check(sd_bus_message_append(create, "a{sv}", 0), "CreateSession");
    const std::string session = CallForPath(bus_, "/org/gnome/Mutter/ScreenCast", Service, "CreateSession", create);
    sd_bus_message_unref(create);
    sd_bus_message* record = nullptr;
    Check(sd_bus_message_new_method_call(bus_, &record, Service, session.c_str(),
                                         "org.gnome.Mutter.ScreenCast.Session", "RecordArea"),
          "RecordArea");
    // The four integers are the area's origin and size; the 1 announces a single dictionary entry,
    // spelled out as its key, the type of its variant and the value.
    Check(sd_bus_message_append(record, "iiiia{sv}", 0, 0, size_.Width, size_.Height, 1, "cursor-mode", "u", 0),
          "RecordArea");
    const std::string stream =
        CallForPath(bus_, session.c_str(), "org.gnome.Mutter.ScreenCast.Session", "RecordArea", record);
    sd_bus_message_unref(record);

    NodeWait wait;
    // Listening starts before Start is called, or the signal could pass before there was a match
    // for it. Without a slot the match lasts as long as the bus, while `wait` lives only in this
    // constructor, so the bus may be processed here but not after it returns.
    Check(sd_bus_match_signal(bus_, nullptr, Service, stream.c_str(), "org.gnome.Mutter.ScreenCast.Stream",
                              "PipeWireStreamAdded", StreamAdded, &wait),
          "listening for the stream");
    sd_bus_error error = SD_BUS_ERROR_NULL;
    const int started =
        sd_bus_call_method(bus_, Service, session.c_str(), "org.gnome.Mutter.ScreenCast.Session", "Start", &error,
                           nullptr, "");
    const std::string failure = error.message != nullptr ? error.message : "";
    sd_bus_error_free(&error);
    if (started < 0) {
        throw std::runtime_error("Start: " + failure);
    }
    // The bus's own wait is the pause between asks.
    const bool named = Eventually(
        [&] {
            // A result of 0 means there was nothing to process, and only then is it worth
            // sleeping, for 100000 microseconds (100 ms) at most. After other results the next
            // message is looked at straight away.
            if (!wait.Seen && sd_bus_process(bus_, nullptr) == 0) {
                sd_bus_wait(bus_, 100000);
            }
            return wait.Seen;
        },
        StartTimeout, std::chrono::milliseconds(0));
    if (!named) {
        throw std::runtime_error("Mutter named no PipeWire stream");
    }

    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe2");
    }
    ChildOptions inSession;
    inSession.Set = mutter.ClientEnvironment();
    inSession.InheritedFd = pipeFds[1];
    gstreamer_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"gst-launch-1.0", "-q", "pipewiresrc", "path=" + std::to_string(wait.Node),
                                 "always-copy=true", "keepalive-time=" + std::to_string(KeepAliveMilliseconds), "!",
                                 "videoconvert", "!", "video/x-raw,format=BGRx", "!", "fdsink",
                                 "fd=" + std::to_string(pipeFds[1]), "sync=false"},
        inSession);
    // The child has its own copy of the write end. With this one left open, the reader would not
    // see the end of the pipe when the child exits.
    close(pipeFds[1]);
    reader_ = std::thread([this, fd = pipeFds[0]] { Read(fd); });
}

ScreenCastTap::~ScreenCastTap() {
    // The child goes first: the reader leaves its loop only when read finds the pipe ended or
    // failing, so a join before that would wait on a stream still running.
    gstreamer_.reset();
    reader_.join();
    sd_bus_flush_close_unref(bus_);
}

void ScreenCastTap::Read(int fd) {
    const std::size_t count = static_cast<std::size_t>(size_.Width) * static_cast<std::size_t>(size_.Height);
    std::vector<std::uint32_t> frame(count);
    for (;;) {
        auto* bytes = reinterpret_cast<char*>(frame.data());
        std::size_t got = 0;
        // A frame is larger than what one read of a pipe tends to give, so reads add up until
        // width * height * 4 bytes are there. A frame cut short by the end of the pipe is dropped.
        while (got < count * 4) {
            const ssize_t read = ::read(fd, bytes + got, count * 4 - got);
            if (read <= 0) {
                close(fd);
                const std::lock_guard lock(mutex_);
                ended_ = true;
                arrived_.notify_all();
                return;
            }
            got += static_cast<std::size_t>(read);
        }
        const std::lock_guard lock(mutex_);
        // The lock is taken only once a frame is complete, so Shot sees no half-filled image and
        // is not held up by a slow pipe. The mask clears the unused fourth byte of BGRx.
        latest_.Pixels.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            latest_.Pixels[i] = frame[i] & 0xFFFFFF;
        }
        ++frames_;
        arrived_.notify_all();
    }
}

Image ScreenCastTap::Shot() {
    std::unique_lock lock(mutex_);
    const std::uint64_t before = frames_;
    // A frame comes at least every keep-alive; the first may take a while.
    const auto wait = std::chrono::milliseconds(before == 0 ? 10000 : 3 * KeepAliveMilliseconds);
    // With 100 ms between repeats the wait is 300 ms, or 10 s before the first frame. Running out
    // of time is no error once a frame exists, and after the child has ended the last frame is
    // returned without waiting.
    arrived_.wait_for(lock, wait, [&] { return frames_ > before || ended_; });
    if (frames_ == 0) {
        throw std::runtime_error("the screen cast gave no frame: " + gstreamer_->StandardError());
    }
    return latest_;
}

}  // namespace e2e
