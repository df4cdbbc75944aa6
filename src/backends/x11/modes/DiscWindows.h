#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "backends/mask/Box.h"
#include "backends/overlay/PixelRows.h"
#include "backends/x11/connection/XObjects.h"
#include "backends/x11/modes/DiscWindow.h"

namespace x11 {

// The overlay's windows: one for each group of shown pixels that lie
// together (a running disc, a disc left standing by an earlier launch), each
// the size of its group's box, so that what the server and the compositor
// hold and redraw follows the discs, not the screen.
class DiscWindows {
public:
    // Throws EOSError with the X error when the server refuses a window.
    // With fixed, every window stands there (see DiscWindow).
    explicit DiscWindows(Display* display, std::optional<mask::Box> fixed = std::nullopt);
    DiscWindows(const DiscWindows&) = delete;
    DiscWindows& operator=(const DiscWindows&) = delete;

    // The bits every pixel drawn for a window carries besides its colour.
    std::uint32_t Opaque() const { return visual_.Opaque; }
    // Whether the windows' pixels give the disc's form in their alpha,
    // clear where it is not.
    bool FormInAlpha() const { return visual_.FormInAlpha; }

    // A run [Left, Right) of shown pixels in row Y, in root coordinates.
    struct Run {
        int Y;
        int Left;
        int Right;
    };
    // Fills target (the box's size, 32-bit words) with the picture of box.
    using Draw = std::function<void(const mask::Box& box, const overlay::PixelRows& target)>;

    // Shows the pixels of runs (rows top to bottom, runs left to right):
    // each group in a window of its own, drawn anew where it moved, grew or
    // lies within changed; windows no group needs are parked. Throws EOSError
    // when a window another client destroyed cannot be made again.
    void Show(const std::vector<Run>& runs, const mask::Box& changed, const Draw& draw);
    // Shows nothing.
    void Park();
    // Puts the windows that show something above every other window again.
    void Raise();
    // Takes in an event of the connection; true when it harmed one of the
    // windows, which the next Show then undoes.
    bool Saw(const XEvent& event);

private:
    struct Group {
        mask::Box Box;
        std::vector<Run> Runs;
    };
    static std::vector<Group> Groups(const std::vector<Run>& runs);
    XImage* ImageFor(const mask::Box& box);

    Display* display_;
    OverlayVisual visual_;
    Stacking stacking_;
    std::optional<mask::Box> fixed_;
    std::vector<std::unique_ptr<DiscWindow>> windows_;
    OwnedImage image_;
    std::vector<std::uint32_t> words_;
    std::vector<char> bytes_;
    std::vector<XRectangle> shape_;
};

}  // namespace x11
