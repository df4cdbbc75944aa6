#pragma once

#include <X11/Xlib.h>

#include "backends/x11/window/RootEvents.h"

namespace x11 {

// Tells that the screen changed (RandR: a new size, rotation or monitor),
// for the context to look at it anew at its next turn of the loop.
class ScreenChanges {
public:
    explicit ScreenChanges(Display* display);
    ScreenChanges(const ScreenChanges&) = delete;
    ScreenChanges& operator=(const ScreenChanges&) = delete;

    // Whether the screen changed since the last call.
    bool Take();

private:
    int event_;
    bool changed_ = false;
    RootEvents::Subscription events_;
};

}  // namespace x11
