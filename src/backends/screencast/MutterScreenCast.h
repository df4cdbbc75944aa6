// The pixels beneath from GNOME's own screen cast: Mutter's
// org.gnome.Mutter.ScreenCast on the session bus casts an area of its stage
// (the X monitor's, as Xwayland's screen is Mutter's stage) into a PipeWire
// stream, which the program takes in shared memory.
//
// The road: CreateSession, RecordArea, Start, then the stream's
// PipeWireStreamAdded names the PipeWire node; every step is a call answered
// through the loop. Mutter promises nothing between versions, so each answer
// is checked against what this program knows; what does not fit fails the
// reader with what was found. The cast lives as long as the reader: GNOME
// shows its screen-sharing indicator for exactly as long.
//
// Mutter sends a frame whenever the screen has changed, at most 20 a second,
// and the latest is kept: a request is answered with it at the next turn of
// the loop, or, before the first, with the first. Waiting for a newer one
// would stall the disc on a screen where nothing else changes, as the
// overlay changes only once its read is in; the picture of what lies beneath
// knows its own pixels in a frame that lags.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/dbus/Bus.h"
#include "backends/loop/EventLoop.h"
#include "backends/overlay/FailOnce.h"
#include "backends/overlay/Reader.h"
#include "backends/screencast/PipeWireStream.h"

namespace screencast {

// Whether Mutter's screen cast answers on the session bus, waiting at most
// limit: for a launch to choose its mode by, never for a tick.
bool MutterScreenCastOffered(std::chrono::milliseconds limit);

class MutterScreenCast : public overlay::Reader {
public:
    // How long a step may take before the cast counts as failed: a call's
    // answer, the stream after Start, the first frame after the stream.
    static constexpr std::chrono::milliseconds StepLimit{5000};

    // Casts monitor, the X monitor's box in the mask's coordinates. Never
    // waits; a cast that cannot start fails through events, from the loop,
    // within patience of a step that does not come.
    MutterScreenCast(loop::EventLoop& loop, overlay::ReaderEvents events, const mask::Box& monitor,
                     std::chrono::milliseconds patience = StepLimit);
    ~MutterScreenCast() override;

    void Request(const mask::Box& box) override;

    // The oldest version of Mutter's interface whose calls this reader makes
    // as it makes them (RecordArea with a cursor mode).
    static constexpr int OldestVersion = 2;

private:
    // Sends call; its answer goes to next, a failure fails the reader.
    void Call(const char* member, dbus::MessagePtr call, void (MutterScreenCast::*next)(sd_bus_message*));
    dbus::MessagePtr MethodCall(const char* path, const char* interface, const char* member);
    void Version(sd_bus_message* reply);
    void SessionCreated(sd_bus_message* reply);
    void AreaRecorded(sd_bus_message* reply);
    void Started(sd_bus_message* reply);
    void StreamAdded(sd_bus_message* signal);
    void Answer();
    void Fail(std::string reason);

    loop::EventLoop& loop_;
    overlay::ReaderEvents events_;
    mask::Box monitor_;
    std::chrono::milliseconds patience_;
    std::unique_ptr<dbus::Bus> bus_;
    // The unique name that owned the service when it answered first.
    std::string owner_;
    dbus::SlotPtr ownerChanged_;
    dbus::SlotPtr closed_;
    dbus::SlotPtr streamAdded_;
    dbus::SlotPtr pending_;
    std::string session_;
    std::string castStream_;
    std::unique_ptr<PipeWireStream> stream_;
    // The limit on the stream's coming, then on its first frame.
    std::unique_ptr<loop::Watch> waiting_;

    std::optional<mask::Box> wanted_;
    std::unique_ptr<loop::Watch> answer_;
    std::vector<std::uint32_t> store_;

    overlay::FailOnce failure_;
};

}  // namespace screencast
