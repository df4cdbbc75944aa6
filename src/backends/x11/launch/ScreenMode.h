// How the disc reaches the screen, chosen anew at each launch from what the
// desktop is like at that moment: a shower of the inverted pixels, and the
// reader that brings it the pixels beneath, where it needs one.
#pragma once

#include <string>
#include <vector>

namespace x11 {

// Which shower and which reader a launch chooses; MakeMode makes them, as a
// mask::Shower and a mask::Reader or as a mode of their own.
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

enum class ReaderKind {
    // The shower needs no pixels beneath (the root's exclusive-or).
    NotNeeded,
    // The X root, through MIT-SHM where the server shares memory, else
    // through the connection.
    XRoot,
    // wlr-screencopy of the output that shows the monitor.
    Screencopy,
    // ext-image-copy-capture of the output that shows the monitor: where a
    // compositor offers it, wlroots from 0.19 and COSMIC, before screencopy.
    ImageCopy,
    // KDE Plasma's KWin: its screenshots of the area beneath, over D-Bus.
    KWinScreenShot,
    // GNOME's Mutter: its screen cast of the monitor, over D-Bus and PipeWire.
    MutterScreenCast,
};

struct ScreenMode {
    ShowerKind Shows = ShowerKind::Nothing;
    ReaderKind Reads = ReaderKind::NotNeeded;
    // Where nothing can show the disc: why, for the box that says so.
    std::string CannotShow;

    friend bool operator==(const ScreenMode&, const ScreenMode&) = default;
};

// What the program can find out about the desktop.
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
    // KWin's screenshot service (org.kde.KWin.ScreenShot2) answers on the
    // session bus; looked at only where AsksForKWinScreenShot.
    bool KWinScreenShot = false;
    // Mutter's screen cast (org.gnome.Mutter.ScreenCast) answers on the
    // session bus; looked at only where AsksForMutterScreenCast.
    bool MutterScreenCast = false;
    // Where KWin is on the session bus without its screenshot service: KWin's
    // own error; looked at with KWinScreenShot.
    std::string KWinWithoutScreenShots = {};
};

// Whether the choice turns on KWin's screenshots: on a rootless Xwayland
// whose compositor offers layer shell and no way to capture the screen, as
// KDE Plasma's KWin does.
bool AsksForKWinScreenShot(const ScreenFacts& facts);
// Whether the choice turns on Mutter's screen cast: on a rootless Xwayland
// whose compositor offers no layer shell, as GNOME's Mutter does.
bool AsksForMutterScreenCast(const ScreenFacts& facts);
ScreenMode ChooseScreenMode(const ScreenFacts& facts);

// Why nothing can show the disc under a rootless Xwayland, as the box says it.
extern const char* const CannotShowText;
// What a GNOME user reads besides, where Mutter casts nothing.
extern const char* const GnomeCannotShowText;

}  // namespace x11
