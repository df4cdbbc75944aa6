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
    // A rootless Xwayland, whose root is never shown: a surface of the
    // program's own on the Wayland compositor beneath, where the compositor
    // offers one; else nothing the program can do shows over other windows.
    OnWayland,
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

// The errors of a launch where the disc cannot be shown. X's own error codes
// take 8 bits; these lie beyond them. The first is for a desktop that offers
// nothing to show it with; the second for a Wayland compositor that cannot
// show the program's surface, with the reason it gave.
inline constexpr std::uint32_t CannotShowError = 0x10000;
inline constexpr std::uint32_t CompositorCannotShowError = 0x10001;
extern const char* const CannotShowText;

}  // namespace x11
