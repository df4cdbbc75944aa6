#pragma once

#include <X11/Xlib.h>

namespace x11 {

// Converts sizes given for a design resolution to the display's, which is
// the Xft.dpi resource that desktops set for every toolkit (96 when unset).
class DisplayScale {
public:
    DisplayScale(Display* display, int designPixelsPerInch);

    int operator()(int designPixels) const;

private:
    double factor_;
};

}  // namespace x11
