#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "backends/mask/InversionMask.h"

namespace x11 {

// How the overlay's windows are made: a 32-bit visual with an alpha channel
// where the screen has one (its pixels all opaque), else the screen's own.
struct OverlayVisual {
    Visual* Kind = nullptr;
    int Depth = 0;
    Colormap Colours = None;
    // The bits every pixel carries besides its colour: full alpha.
    std::uint32_t Opaque = 0;
};

// Finds the visual and makes its colour map; the caller frees the map.
OverlayVisual ChooseOverlayVisual(Display* display);

// One window of the overlay, the size of the part of the screen it shows:
// above every other window, shaped as the pixels it shows, taking no input.
// It is mapped once and then moved; with nothing to show it waits beside the
// screen. What another client does to it (unmaps, lowers, reshapes or
// destroys it) is undone at the next Show.
class DiscWindow {
public:
    // Throws EOSError with the X error when the server refuses the window.
    DiscWindow(Display* display, const OverlayVisual& visual);
    DiscWindow(const DiscWindow&) = delete;
    DiscWindow& operator=(const DiscWindow&) = delete;
    ~DiscWindow();

    // Shows image (the box's size, of the visual's depth) over box, shaped as
    // shape (rectangles in the box's coordinates, YX-banded). Throws
    // EOSError when a window another client destroyed cannot be made again.
    void Show(const mask::Box& box, XImage* image, const std::vector<XRectangle>& shape);
    // Shows nothing, beside the screen.
    void Park();
    bool Parked() const { return parked_; }
    const mask::Box& Shows() const { return box_; }
    // Whether another client did something to the window that the next Show
    // undoes; learnt from the events of the window.
    bool Harmed() const { return gone_ || unmapped_ || lowered_ || reshaped_; }
    // Takes in an event of the connection; true when it was about this window.
    bool Saw(const XEvent& event);
    // Takes the window off the screen and frees it; the caller catches the X errors.
    void Free();

private:
    // Makes the window, mapped and parked; false when the server refuses.
    bool Make();
    void Undo();
    void SetShape(const std::vector<XRectangle>& shape);
    void Grow(int width, int height);

    Display* display_;
    OverlayVisual visual_;
    Window window_ = None;
    Pixmap picture_ = None;
    GC gc_ = nullptr;
    int pictureWidth_ = 0;
    int pictureHeight_ = 0;
    mask::Box box_;
    // The window's size, which parking keeps.
    int shownWidth_ = 0;
    int shownHeight_ = 0;
    bool parked_ = true;
    bool gone_ = false;
    bool unmapped_ = false;
    bool lowered_ = false;
    bool reshaped_ = false;
    // The extents of the shape the window was given last.
    mask::Box shapeExtents_;
    int shapeEvent_ = 0;
};

}  // namespace x11
