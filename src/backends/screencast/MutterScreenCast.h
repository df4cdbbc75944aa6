// The pixels beneath from GNOME's own screen cast: Mutter's
// org.gnome.Mutter.ScreenCast on the session bus casts areas of its stage
// (the X monitor's, as Xwayland's screen is Mutter's stage) into PipeWire
// streams, which the program takes in shared memory.
//
// Not the whole monitor but the disc's neighbourhood is cast: an area about
// three times the box asked for along each side (see CastArea), so that
// Mutter copies out a few hundred pixels square at each frame, not the
// screen. Before the box would leave every area cast, a new area is cast
// around it; until its first frame has come the older one answers, and a
// box that no area with a frame holds waits for the first frame of the one
// that holds it: the picture shows its last good pixels meanwhile. An area
// goes once no box answered from it is left that another, newer area does
// not hold and the disc has not moved on from (a disc left standing by an
// earlier launch keeps its own), so the reader keeps at least one cast
// for as long as it lives, and GNOME shows its screen-sharing indicator
// for exactly as long.
//
// Mutter sends a frame whenever the screen within an area has changed, at
// most 20 a second, and none while it stays as it is; the latest is kept,
// and a request is answered with it at the next turn of the loop. Waiting
// for a newer one would stall the disc on a screen where nothing else
// changes, as the overlay changes only once its read is in; the picture of
// what lies beneath knows its own pixels in a frame that lags. Where a
// frame differs from the one before in a pixel that shows none of what was
// read there lately, as it was or inverted (the overlay's own change), what
// lies beneath changed, and the reader says so: a still disc over a still
// screen is then never renewed.
#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/dbus/Bus.h"
#include "backends/loop/EventLoop.h"
#include "backends/overlay/FailOnce.h"
#include "backends/overlay/Reader.h"
#include "backends/screencast/AreaCast.h"
#include "backends/screencast/CastArea.h"
#include "backends/screencast/FrameChanges.h"

namespace screencast {

// Whether Mutter's screen cast answers on the session bus, waiting at most
// limit: for a launch to choose its mode by, never for a tick.
bool MutterScreenCastOffered(std::chrono::milliseconds limit);

class MutterScreenCast : public overlay::Reader {
public:
    // How long a step may take before the cast counts as failed: a call's
    // answer, the stream after Start, the first frame after the stream.
    static constexpr std::chrono::milliseconds StepLimit{5000};
    // How long after the last change seen near a disc it is told once more:
    // beneath the disc the cast shows only the overlay, and a change seen at
    // its edge may have gone on there after a fresh look took a frame of it.
    static constexpr std::chrono::milliseconds SettledAfter{1100};

    // Casts within monitor, the X monitor's box in the mask's coordinates.
    // Never waits; a cast that cannot start fails through events, from the
    // loop, within patience of a step that does not come.
    MutterScreenCast(loop::EventLoop& loop, overlay::ReaderEvents events, const mask::Box& monitor,
                     std::chrono::milliseconds patience = StepLimit);
    ~MutterScreenCast() override;

    void Request(const mask::Box& box) override;
    bool TellsChanges() const override { return true; }

    // The areas cast now, the oldest first.
    std::vector<mask::Box> Areas() const;

    // The oldest version of Mutter's interface whose calls this reader makes
    // as it makes them (RecordArea with a cursor mode).
    static constexpr int OldestVersion = 2;

private:
    struct Cast {
        std::unique_ptr<AreaCast> Stream;
        FrameChanges Changes;
        // The boxes answered from this cast that it alone holds still.
        std::vector<mask::Box> Places;
    };

    void Version(sd_bus_message* reply);
    // Starts a cast around box unless one holds where it goes next.
    void Follow(const mask::Box& box);
    void Framed(Cast& cast);
    // The newest cast with a frame that holds box.
    Cast* Holding(const mask::Box& box);
    void Answer();
    // Moves the places to where box was answered from, and lets go of the
    // casts no place needs.
    void Settle(const mask::Box& box, Cast& from);
    // Notes the pixels read in every cast whose frames show them.
    void NoteRead(const mask::Box& box, const BoxPixels& pixels);
    void Fail(std::string reason);

    loop::EventLoop& loop_;
    overlay::ReaderEvents events_;
    mask::Box monitor_;
    std::chrono::milliseconds patience_;
    std::unique_ptr<dbus::Bus> bus_;
    // The unique name that owned the service when it answered first.
    std::string owner_;
    dbus::SlotPtr ownerChanged_;
    dbus::SlotPtr pending_;

    std::deque<std::unique_ptr<Cast>> casts_;
    std::optional<mask::Box> asked_;
    std::optional<mask::Box> lastAsked_;
    Step step_;
    // The box answered last: the disc's place, until it moves on.
    std::optional<mask::Box> lastAnswered_;
    std::unique_ptr<loop::Watch> answer_;
    mask::Box settling_;
    std::unique_ptr<loop::Watch> settled_;
    std::vector<std::uint32_t> store_;

    overlay::FailOnce failure_;
};

}  // namespace screencast
