#pragma once

#include <X11/Xlib.h>

#include <optional>

#include "backends/x11/launch/PrimaryMonitor.h"
#include "backends/x11/launch/ScreenMode.h"

namespace x11 {

// The screen as a launch finds it: the root's size, the primary monitor on
// it and the mode the disc is shown in.
struct LaunchScreen {
    int RootWidth = 0;
    int RootHeight = 0;
    MonitorArea Monitor;
    ScreenMode Mode;
};

// Looks at the screen anew: one RandR query, one look at the compositor's
// selection and, on a rootless Xwayland, at the Wayland compositor's globals
// and at the services on the session bus that the choice asks for.
// This is a launch's first step (see Screen.cpp); everything else in the
// same launch uses what it found. Throws platform::Exception where the
// Wayland compositor answers and fails.
const LaunchScreen& LookAtScreen(Display* display);
// What the last look found; looks first when there was none.
const LaunchScreen& ScreenAsLastSeen(Display* display);
// The screen as a launch would find it now, where the X server alone tells
// (not on a rootless Xwayland, where the Wayland compositor is asked too):
// for what is set up ahead of the first launch. Changes nothing a launch sees.
std::optional<LaunchScreen> LookAtXScreen(Display* display);
// Whether the X server is a rootless Xwayland, whose root is never shown and
// whose Wayland compositor places the windows, as it places its own.
bool RootlessXwayland(Display* display);

}  // namespace x11
