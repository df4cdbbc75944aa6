#include "FakeKWin.h"

#include <unistd.h>

#include <stdexcept>
#include <string_view>

using namespace std::chrono_literals;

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

FakeKWin::~FakeKWin() {
    for (int fd : openPipes_) {
        close(fd);
    }
}

int FakeKWin::Version(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* self,
                      sd_bus_error*) {
    return sd_bus_message_append(reply, "u", *static_cast<FakeKWin*>(self)->version_);
}

int FakeKWin::CaptureArea(sd_bus_message* call, void* self, sd_bus_error*) {
    auto* kwin = static_cast<FakeKWin*>(self);
    Asked asked;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int r = sd_bus_message_read(call, "iiuu", &asked.Area.Left, &asked.Area.Top, &width, &height);
    asked.Area.Right = asked.Area.Left + static_cast<int>(width);
    asked.Area.Bottom = asked.Area.Top + static_cast<int>(height);
    r = r < 0 ? r : sd_bus_message_enter_container(call, 'a', "{sv}");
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
    const int pipe = dup(fd);
    const mask::Box area = asked.Area;
    const int rows = static_cast<int>(height) * kwin->Scale;
    auto reply = [kwin, call, area] {
        const auto side = static_cast<std::uint32_t>(kwin->Scale);
        return sd_bus_reply_method_return(call, "a{sv}", 5, "type", "s", "raw", "width", "u",
                                          static_cast<std::uint32_t>(area.Width()) * side, "height", "u",
                                          static_cast<std::uint32_t>(area.Height()) * side, "stride", "u",
                                          static_cast<std::uint32_t>(area.Width()) * side * 4, "format", "u", 6u);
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
        kwin->Write(pipe, area, rows - 1);
        close(pipe);
        return reply();
    case Answer::Silent:
        kwin->openPipes_.push_back(pipe);
        kwin->unanswered_.emplace_back(sd_bus_message_ref(call));
        return 1;
    }
    return -EINVAL;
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
