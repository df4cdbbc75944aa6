#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "PollLoop.h"
#include "backends/dbus/Bus.h"

namespace e2e {

// GNOME's org.gnome.Mutter.ScreenCast as a reader meets it, on a connection
// of the test's own turned by the test's loop: one session, one stream,
// whose PipeWire node is what the test names.
class FakeMutter {
public:
    static constexpr const char* SessionPath = "/org/gnome/Mutter/ScreenCast/Session/u1";
    static constexpr const char* StreamPath = "/org/gnome/Mutter/ScreenCast/Stream/u1";

    // Takes Mutter's name on the bus the environment names.
    explicit FakeMutter(PollLoop& loop);

    // Announced at Start, on the path RecordArea named; none: never.
    std::optional<std::uint32_t> Node;
    // Announced on the path of a stream that is not the one RecordArea named.
    bool AnnouncesElsewhere = false;

    bool Started() const { return started_; }
    // The unique name of the client that made the session.
    const std::string& Caller() const { return caller_; }
    // Sends PipeWireStreamAdded now, on the stream's path.
    void Announce(std::uint32_t node);

private:
    static int Version(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*);
    static int CreateSession(sd_bus_message* call, void* self, sd_bus_error*);
    static int RecordArea(sd_bus_message* call, void* self, sd_bus_error*);
    static int Start(sd_bus_message* call, void* self, sd_bus_error*);
    static int Stop(sd_bus_message* call, void* self, sd_bus_error*);

    dbus::Bus bus_;
    dbus::SlotPtr root_;
    dbus::SlotPtr session_;
    dbus::SlotPtr ping_;
    bool started_ = false;
    std::string caller_;
};

// Sends a signal from another client of the bus straight to destination, as
// if it were the service's, and waits until the bus has passed it on.
void SendStraight(PollLoop& loop, const std::string& destination, const char* path, const char* interface,
                  const char* member, const char* types, ...);

}  // namespace e2e
