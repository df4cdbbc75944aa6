// One area of Mutter's stage cast into a PipeWire stream, in a session of
// its own: CreateSession, RecordArea, Start, and the stream that the
// stream's PipeWireStreamAdded names, each step answered through the loop.
// The session ends with the cast.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "backends/dbus/Bus.h"
#include "backends/loop/EventLoop.h"
#include "backends/mask/Box.h"
#include "backends/screencast/PipeWireStream.h"

namespace screencast {

struct AreaCastEvents {
    // A frame newer than the one before has come.
    std::function<void()> Framed;
    // The cast cannot start or has stopped: the reason in one line. Told
    // at most once, and nothing after it; the owner may destroy the cast.
    std::function<void(const std::string& reason)> Failed;
};

class AreaCast {
public:
    // Casts area (the stage's coordinates) on bus, from the service that
    // owner (its unique name) holds. A step that does not come within
    // patience fails the cast.
    AreaCast(loop::EventLoop& loop, dbus::Bus& bus, std::string owner, const mask::Box& area,
             std::chrono::milliseconds patience, AreaCastEvents events);
    AreaCast(const AreaCast&) = delete;
    AreaCast& operator=(const AreaCast&) = delete;
    ~AreaCast();

    const mask::Box& Area() const { return area_; }
    // The latest frame, valid until the next event; empty before the first.
    std::optional<Frame> Latest() const { return stream_ ? stream_->Latest() : std::nullopt; }

private:
    void Call(const char* member, dbus::MessagePtr call, void (AreaCast::*next)(sd_bus_message*));
    void SessionCreated(sd_bus_message* reply);
    void AreaRecorded(sd_bus_message* reply);
    void Started(sd_bus_message* reply);
    void StreamAdded(sd_bus_message* signal);
    void Fail(std::string reason);

    loop::EventLoop& loop_;
    dbus::Bus& bus_;
    std::string owner_;
    mask::Box area_;
    std::chrono::milliseconds patience_;
    AreaCastEvents events_;
    dbus::SlotPtr pending_;
    dbus::SlotPtr closed_;
    dbus::SlotPtr streamAdded_;
    std::string session_;
    std::string castStream_;
    std::unique_ptr<PipeWireStream> stream_;
    // The limit on the stream's coming, then on its first frame.
    std::unique_ptr<loop::Watch> waiting_;
    bool failed_ = false;
};

}  // namespace screencast
