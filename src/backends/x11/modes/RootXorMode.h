#pragma once

#include <X11/Xlib.h>

#include "backends/mask/Mode.h"
#include "backends/x11/connection/XObjects.h"
#include "backends/x11/launch/PrimaryMonitor.h"

namespace x11 {

// The disc drawn straight on the root window with an exclusive-or mix,
// through every window on it, as each ellipse comes. It reads nothing and
// keeps no picture: drawn twice, a pixel is as it was.
class RootXorMode : public mask::Mode {
public:
    // Ellipses are clipped to the monitor. Throws EOSError with the X error
    // when the server refuses its graphics context.
    RootXorMode(Display* display, const MonitorArea& monitor);

    // Entering and leaving invert the pixels the mask holds, wherever they are.
    void Enter(const mask::InversionMask& mask) override { Invert(mask); }
    void Leave(const mask::InversionMask& mask) override { Invert(mask); }
    void Drawn(const mask::Box& ellipse) override;
    void Present(const mask::InversionMask&, const mask::Box&) override {}

private:
    void Invert(const mask::InversionMask& mask);
    void ClipToMonitor();

    Display* display_;
    Window root_;
    MonitorArea monitor_;
    OwnedGc gc_;
};

}  // namespace x11
