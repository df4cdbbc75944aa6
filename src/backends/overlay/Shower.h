// How an overlay's inverted pixels appear: a window of the program's own on
// the X root, a layer-shell surface on a Wayland compositor. A shower shows
// what an OverlayPicture holds; where the pixels beneath come from is a
// reader's matter.
#pragma once

#include <functional>
#include <string>

#include "backends/overlay/OverlayPicture.h"

namespace overlay {

class Shower {
public:
    Shower() = default;
    Shower(const Shower&) = delete;
    Shower& operator=(const Shower&) = delete;
    virtual ~Shower() = default;

    // An empty picture of the part of the mask the shower covers, at its
    // screen's scale and in its pixels' form.
    virtual OverlayPicture Picture() const = 0;
    // Whether a picture made by Picture() still has the screen's form: an
    // output's scale can change while the overlay shows.
    virtual bool Fits(const OverlayPicture&) const { return true; }
    // The screen's pixels along each side of one of the mask's, as the
    // shower last learnt it: what the next picture's scale will be.
    virtual int Scale() const { return 1; }
    // What the shower holds where the picture shows nothing: the screen
    // beneath (a window whose whole picture some compositors paint wherever
    // they repaint) or nothing.
    virtual OverlayPicture::Elsewhere Elsewhere() const = 0;
    // Shows the picture anew within box; the shape is the picture's shown
    // pixels. The shower keeps the picture's address: where it cannot show
    // at once (the compositor still holds its buffers), it shows the picture
    // as it is then, later. Throws platform::Exception when it can show no
    // more.
    virtual void Show(const OverlayPicture& picture, const mask::Box& box) = 0;
    // Shows nothing until the next Show, for a fresh look at the screen.
    virtual void Hide() = 0;
};

// What a shower tells its owner from the event loop: it can show no more,
// the reason in one line, in the program's words. Told once.
using ShowerFailed = std::function<void(const std::string& reason)>;

}  // namespace overlay
