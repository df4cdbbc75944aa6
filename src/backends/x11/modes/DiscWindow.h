#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "backends/mask/Box.h"
#include "backends/x11/connection/XObjects.h"

namespace x11 {

// How the overlay's windows are made: a 32-bit visual with an alpha channel
// where the screen has one whose colours lie where the root's do (its pixels
// all opaque), else the screen's own.
struct OverlayVisual {
    Visual* Kind = nullptr;
    int Depth = 0;
    OwnedColormap Colours;
    // The bits every shown pixel carries besides its colour: full alpha.
    std::uint32_t Opaque = 0;
    // Whether the pixels' alpha gives the disc's form, the windows' shape
    // staying as it is; else the shape does.
    bool FormInAlpha = false;
};

// Throws EOSError when the server refuses the colour map.
OverlayVisual ChooseOverlayVisual(Display* display);

// How the compositor stacks override-redirect windows among themselves: as
// the server does, or in the order they were mapped in. mutter and muffin
// keep such windows in a group of their own above all others, in which a
// window mapped later stays above one raised later (they restack that
// group only along with the managed windows).
enum class Stacking { AsTheServer, AsMapped };
Stacking CompositorStacking(Display* display);

// One window of the overlay, over a part of the screen three times the size
// of what it shows along each side: above every other window, taking no
// input, showing only the pixels it shows (where the visual has alpha, the
// others clear; else shaped as them). It is mapped once; it stays in its place
// while what it shows stays within it, so that only the pixels that change
// (and, without alpha, its shape) change; with nothing to show it waits
// beside the screen. Where the compositor stacks such windows as they were
// mapped, it waits unmapped instead and is mapped each time it shows
// afresh, and once another client maps a window of that kind it holds
// nothing more, so that what it shows next goes to a window mapped after
// that one. What another client does to it (unmaps, lowers, reshapes or
// destroys it) is undone at the next Show.
//
// On a rootless Xwayland the compositor learns a window's place and shape
// over X but gets its pixels over Wayland, and may show a frame with the one
// and without the other: there the window stands over the whole root, fixed,
// and only its shape and pixels change.
class DiscWindow {
public:
    // Throws EOSError with the X error when the server refuses the window.
    // With fixed, the window always stands there, mapped.
    DiscWindow(Display* display, const OverlayVisual& visual, Stacking stacking,
               std::optional<mask::Box> fixed = std::nullopt);
    DiscWindow(const DiscWindow&) = delete;
    DiscWindow& operator=(const DiscWindow&) = delete;

    // Whether it can show box where it stands.
    bool Holds(const mask::Box& box) const;
    // Shows image (the box's size, of the visual's depth) over box, shaped as
    // shape (rectangles in the box's coordinates, YX-banded), above every
    // other window; a window that does not hold the box is first put round
    // it, showing nothing. Throws EOSError when a window another client
    // destroyed cannot be made again.
    void Show(const mask::Box& box, XImage* image, const std::vector<XRectangle>& shape);
    // Shows nothing, beside the screen.
    void Park();
    bool Parked() const { return parked_; }
    const mask::Box& Shows() const { return box_; }
    // Puts the window above every other one again.
    void Raise();
    // Whether another client did something to the window that the next Show
    // undoes; learnt from the window's events.
    bool Harmed() const { return gone_ || unmapped_ || lowered_ || reshaped_; }
    // Takes in an event of the connection; true when it was about this window.
    bool Saw(const XEvent& event);
    // Hears that another client mapped an override-redirect window.
    void Overlaid();
    bool Is(Window window) const { return window_ && Id() == window; }

private:
    // Makes the window, parked (and mapped, unless it remaps); throws
    // EOSError when the server refuses.
    void Make();
    void Undo();
    void SetShape(const std::vector<XRectangle>& shape);
    // Show's way on a visual with alpha: the window's shape stays, and the
    // picture's alpha is the disc's form.
    void ShowInAlpha(const mask::Box& box, XImage* image);
    void Grow(int width, int height);
    // Shows nothing, where it stands.
    void Conceal();
    // Puts the window, showing nothing, round box.
    void Place(const mask::Box& box);
    // Maps the window where it waits unmapped.
    void ComeUp();
    Window Id() const { return window_.get().Value; }

    Display* display_;
    const OverlayVisual& visual_;
    std::optional<mask::Box> fixed_;
    // Unmapped while parked, mapped afresh to show (see Stacking).
    bool remaps_;
    int shapeEvent_ = 0;
    OwnedPixmap picture_;
    OwnedGc gc_;
    OwnedWindow window_;
    int pictureWidth_ = 0;
    int pictureHeight_ = 0;
    mask::Box box_;
    // Where the window stands on the screen while it shows something.
    mask::Box place_;
    bool concealed_ = true;
    // Shaped as all of the window, its pixels' alpha the disc's form.
    bool framed_ = false;
    // The window's size, which parking keeps.
    int shownWidth_ = 0;
    int shownHeight_ = 0;
    bool parked_ = true;
    bool gone_ = false;
    bool unmapped_ = false;
    bool lowered_ = false;
    bool reshaped_ = false;
    bool mapped_ = false;
    // Beneath a window another client mapped later, in a compositor that
    // stacks as mapped.
    bool overlaid_ = false;
    int unmapsOnTheirWay_ = 0;
    // The extents of the shapes the program gave the window whose news has
    // not come back yet, oldest first.
    std::deque<mask::Box> shapesOnTheirWay_;
    std::vector<XRectangle> shape_;
};

}  // namespace x11
