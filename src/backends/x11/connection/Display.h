// The X connection: FLTK's window, its button and its event loop run on it,
// and so do the screen's modes on X (the root's exclusive-or, the overlay's
// windows, the root's reader). The screen's device context records the disc
// into its mask, and its mode shows it at each turn of FLTK's loop, whose
// flush before it waits sends what a handler drew. Under Wayland the
// compositor's connections are the wayland backend's own.
#pragma once

#include <X11/Xlib.h>

namespace x11 {

// Connects FLTK to the display that DISPLAY names. Throws platform::Exception
// naming that display when it cannot be reached.
void OpenDisplay();

// The connection FLTK and the screen surface share; null before OpenDisplay.
Display* TheDisplay();

}  // namespace x11
