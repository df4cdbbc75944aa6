#pragma once

#include <X11/Xlib.h>

#include <cstdint>

#include "backends/x11/context/ScreenContext.h"
#include "backends/x11/launch/LaunchScreen.h"

// The one screen context there is at a time, and its owner: made by a launch,
// or ahead of the first one when the window shows; handed out by GetDC, and
// freed by ReleaseDC or, where no launch took it, when the window's loop ends.
namespace x11::TheScreenContext {

// A launch's set-up of the screen it found: the context an earlier launch
// made takes it on, or a new one is made for GetDC to hand out. Throws
// CannotShow where nothing can show the disc, and what the mode throws where
// it cannot be set up, each in its own words.
void Launch(Display* display, const LaunchScreen& screen);
// Sets up, when the program's window shows, the mode a launch would find
// now where that is the overlay over a compositor's X screen, for the first
// launch to take on (see TheScreenContext.cpp). Throws what the mode throws
// where it cannot be set up.
void MakeReady(Display* display);
// Frees what MakeReady set up and no launch took on; throws EOSError with
// the first X error.
void DropUnclaimed();

// The context, made by a launch where there was none; null where it is
// handed out already.
ScreenContext* HandOut(Display* display);
// Frees the context handed out; the first X error, or Success. BadGC where
// context is not the one handed out.
std::uint8_t Release(const platform::DeviceContext* context);

}  // namespace x11::TheScreenContext
