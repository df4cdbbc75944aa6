// How the disc reaches the screen, chosen anew at each launch from what the
// desktop is like at that moment.
#pragma once

#include <cstdint>

namespace x11 {

enum class ScreenMode {
    // Straight onto the root window, through every window on it: what the
    // user sees where nothing composites the screen.
    DrawOnRoot,
    // A window above all others, shaped as the inverted pixels and showing
    // the screen beneath them inverted: where a compositor builds the picture
    // from the windows and would smear what is drawn on the root.
    Overlay,
    // Nothing the program can do shows over other windows.
    CannotShow,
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
};

ScreenMode ChooseScreenMode(const ScreenFacts& facts);

// The error of a launch where the disc cannot be shown. X's own error codes
// take 8 bits; this one lies beyond them.
inline constexpr std::uint32_t CannotShowError = 0x10000;
extern const char* const CannotShowText;

}  // namespace x11
