// How the disc reaches the screen, chosen anew at each launch from what the
// desktop is like at that moment: a shower of the inverted pixels, and the
// reader that brings it the pixels beneath, where it needs one.
#pragma once

#include <string>
#include <vector>

namespace x11 {

enum class Shower {
    // Nothing the program can do shows over other windows.
    Nothing,
    // Straight onto the root window with an exclusive-or mix, through every
    // window on it: where nothing composites the screen.
    RootXor,
    // A window above all others, shaped as the inverted pixels and showing
    // the screen beneath them inverted: where a compositor builds the
    // picture from the windows and would smear what is drawn on the root.
    OverlayWindow,
    // A layer-shell surface of the program's own on the Wayland compositor
    // beneath a rootless Xwayland, whose root is never shown.
    LayerSurface,
};

enum class Reader {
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
};

struct ScreenMode {
    Shower Shows = Shower::Nothing;
    Reader Reads = Reader::NotNeeded;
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
};

ScreenMode ChooseScreenMode(const ScreenFacts& facts);

// Why nothing can show the disc under a rootless Xwayland, as the box says it.
extern const char* const CannotShowText;

}  // namespace x11
