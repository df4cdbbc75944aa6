#pragma once

#include <X11/Xlib.h>

#include <string>

namespace x11 {

// A monitor's place on the root window, in pixels.
struct MonitorArea {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    // RandR's name for it; empty where the server names no monitors.
    std::string Name;
};

// The whole root window, at the size it has now.
MonitorArea RootArea(Display* display);

// The monitor RandR marks as primary, else its first one; the whole screen
// where the server has no monitors to tell (RandR before 1.5).
MonitorArea PrimaryMonitor(Display* display);
MonitorArea PrimaryMonitor(Display* display, const MonitorArea& wholeScreen);

}  // namespace x11
