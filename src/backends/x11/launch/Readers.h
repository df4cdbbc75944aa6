// The readers of the screen beneath the disc, one row each, in the order a
// launch prefers them: what each needs of the desktop, the look that asks
// another process for it, how it is made, and the words for what a desktop
// lacks where it cannot be had. A new reader is one more row (see
// docs/adding-a-mode.md).
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "backends/dbus/ServiceOffered.h"
#include "backends/loop/EventLoop.h"
#include "backends/overlay/Reader.h"
#include "backends/x11/launch/ScreenMode.h"
#include "backends/x11/modes/OverlayPlacement.h"

namespace x11 {

struct LaunchScreen;

struct ReaderRow {
    ReaderKind Reads;
    // The shower it brings the pixels to, and where that shower's windows
    // stand when it is the overlay's.
    ShowerKind Shows;
    OverlayPlacement Placement = OverlayPlacement::AroundTheDiscs;

    // What it needs: a root that is shown (the X root's reader), or one that
    // is hidden (a rootless Xwayland's, read through its Wayland compositor);
    // the facts of the X server that must hold; the compositor's globals that
    // must all be offered, and those of which none may be.
    bool RootHidden = false;
    std::span<bool ScreenFacts::* const> Facts = {};
    std::span<const std::string_view> Globals = {};
    std::span<const std::string_view> NotWith = {};
    // A service of another process it needs, and how long a launch waits at
    // most for its answer: asked only where all else the row needs holds.
    struct Look {
        dbus::ServiceLook (*Ask)(std::chrono::milliseconds limit);
        std::chrono::milliseconds Limit;
    };
    std::optional<Look> Asks = std::nullopt;

    // Makes the reader for the launch's screen, lent the loop; throws what
    // the reader throws where it cannot be set up.
    std::unique_ptr<overlay::Reader> (*Make)(Display* display, const LaunchScreen& screen, loop::EventLoop& loop,
                                             overlay::ReaderEvents events);

    // The words for what the desktop lacks where this reader cannot be had,
    // each where it applies. In the list of what the compositor lacks: its
    // globals, named as alternatives of the other readers'.
    const char* LacksGlobals = nullptr;
    // After that list, where its service was asked and did not answer.
    const char* LacksService = nullptr;
    // The whole reason where the service's owner answers without it, from
    // the owner's own words.
    std::string (*Refused)(const std::string& ownerSays) = nullptr;
    // A global that only the desktop this reader is made for offers, and
    // what the box says there, after CannotShowText, where the reader
    // cannot be had: in place of any list.
    std::string_view Desktop = {};
    const char* DesktopLacks = nullptr;
};

// Every row, in the order of preference.
std::span<const ReaderRow> Readers();
const ReaderRow& ReaderOf(ReaderKind kind);

// What a GNOME user reads besides CannotShowText, where Mutter casts nothing.
inline constexpr const char* GnomeCannotShowText =
    "Unter GNOME zeigt Streicher die Scheibe mit Hilfe der Bildschirmübertragung von Mutter, "
    "doch am Sitzungsbus antwortet org.gnome.Mutter.ScreenCast nicht.";

}  // namespace x11
