// The X11 backend: FLTK supplies the window, its button and the event loop on
// one display connection, which the screen surface shares. Events reach the
// form through FormWindow and PushButton, timer expiries through TimerFd;
// the disc is drawn by ScreenContext onto the root window of the primary
// monitor, and everything drawn in a handler leaves when FLTK's loop flushes
// the connection before it waits again.
#pragma once

#include <X11/Xlib.h>

namespace x11 {

// Connects FLTK to the display that DISPLAY names. Throws platform::Exception
// naming that display when it cannot be reached.
void OpenDisplay();

// The connection FLTK and the screen surface share; null before OpenDisplay.
Display* TheDisplay();

}  // namespace x11
