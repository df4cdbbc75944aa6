// How the disc reaches the screen, chosen anew at each launch from what the
// desktop is like at that moment: a shower of the inverted pixels, and the
// reader that brings it the pixels beneath, where it needs one.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backends/dbus/ServiceOffered.h"

namespace x11 {

// Which shower and which reader a launch chooses; MakeMode makes them, as a
// an overlay::Shower and an overlay::Reader or as a mode of their own.
enum class ShowerKind {
    // Nothing the program can do shows over other windows.
    Nothing,
    // Straight onto the root window with an exclusive-or mix, through every
    // window on it: where nothing composites the screen.
    RootXor,
    // Windows above all others, one for each disc, showing the inverted
    // pixels and the screen beneath them inverted: where a compositor builds
    // the picture from the windows and would smear what is drawn on the root.
    DiscWindows,
    // A layer-shell surface of the program's own on the Wayland compositor
    // beneath a rootless Xwayland, whose root is never shown.
    LayerSurface,
};

// In the order a launch prefers them (see Readers.h).
enum class ReaderKind {
    // The X root, through MIT-SHM where the server shares memory, else
    // through the connection.
    XRoot,
    // GNOME's Mutter: its screen cast of the monitor, over D-Bus and PipeWire.
    MutterScreenCast,
    // ext-image-copy-capture of the output that shows the monitor: where a
    // compositor offers it, wlroots from 0.19 and COSMIC, before screencopy.
    ImageCopy,
    // wlr-screencopy of the output that shows the monitor.
    Screencopy,
    // KDE Plasma's KWin: its screenshots of the area beneath, over D-Bus.
    KWinScreenShot,
};

struct ScreenMode {
    ShowerKind Shows = ShowerKind::Nothing;
    // None where the shower needs no pixels beneath (the root's exclusive-or).
    std::optional<ReaderKind> Reads = std::nullopt;
    // Where nothing can show the disc: why, for the box that says so.
    std::string CannotShow;

    friend bool operator==(const ScreenMode&, const ScreenMode&) = default;
};

// What the program finds out about the desktop without asking another process.
struct ScreenFacts {
    // The X server is a rootless Xwayland: its root window is never shown
    // and cannot be read.
    bool RootHidden = false;
    // Someone owns the compositing manager's selection of the screen.
    bool Compositor = false;
    // The server can shape windows, which the overlay needs.
    bool Shape = false;
    // Under a rootless Xwayland: whether the program reaches the Wayland
    // compositor, and the globals it offers.
    bool WaylandReached = false;
    std::vector<std::string> WaylandGlobals;
};

struct ReaderRow;
// Asks the service a row's reader needs (its Asks) whether it answers.
using AskService = std::function<dbus::ServiceLook(const ReaderRow& row)>;

// Walks the readers in their order and takes the first for which the desktop
// offers what it needs, with its shower; where none, a box saying why. A
// reader that needs another process's service is asked for it only where the
// walk reaches it and all else it needs holds, so that no other desktop waits.
ScreenMode ChooseScreenMode(const ScreenFacts& facts, const AskService& ask);

// Why nothing can show the disc under a rootless Xwayland, as the box says it.
extern const char* const CannotShowText;

}  // namespace x11
