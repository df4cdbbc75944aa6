#pragma once

#include <X11/Xlib.h>

#include "backends/mask/Mode.h"
#include "backends/overlay/Shower.h"
#include "backends/x11/connection/XErrors.h"
#include "backends/x11/connection/XObjects.h"
#include "backends/x11/launch/PrimaryMonitor.h"

namespace x11 {

// The disc drawn straight on the root window with an exclusive-or mix,
// through every window on it, as each ellipse comes. It reads nothing and
// keeps no picture: drawn twice, a pixel is as it was.
class RootXorMode : public mask::Mode {
public:
    // Ellipses are clipped to the monitor. Throws EOSError with the X error
    // when the server refuses its graphics context; tells failed, once, when
    // the server refuses the drawing later (another client freed the context).
    RootXorMode(Display* display, const MonitorArea& monitor, overlay::ShowerFailed failed);

    // Entering and leaving invert the pixels the mask holds, wherever they are.
    void Enter(const mask::InversionMask& mask) override { Invert(mask); }
    void Leave(const mask::InversionMask& mask) override { Invert(mask); }
    void Drawn(const mask::Box& ellipse) override;
    // Draws nothing: the drawing is done as the disc is drawn. Tells a refusal
    // of what was drawn, which may have been the last drawing for a while.
    void Present(const mask::InversionMask&, const mask::Box&) override { Refused(); }

private:
    void Invert(const mask::InversionMask& mask);
    void ClipToMonitor();
    // Whether the server refused an earlier drawing; told once.
    bool Refused();

    Display* display_;
    Window root_;
    MonitorArea monitor_;
    OwnedGc gc_;
    overlay::ShowerFailed failed_;
    ResourceErrors refused_;
    bool told_ = false;
};

}  // namespace x11
