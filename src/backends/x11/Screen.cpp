// The primary screen's size, and the launch: the core reads the screen's
// width first at each launch (TStreicher::SauronClick), and that read is
// where the program looks at the desktop anew and sets up the mode it finds
// right, so that each launch works on the screen as it is then.
#include "backends/x11/ScreenContext.h"
#include "backends/x11/connection/Display.h"
#include "backends/x11/launch/CannotShow.h"
#include "backends/x11/launch/LaunchScreen.h"
#include "platform/Backend.h"

namespace x11 {
namespace {

// Looks at the desktop, chooses the mode and sets it up: the context a
// launch made before takes it on, or a new context is made for GetDC to hand
// out. Where the disc cannot be shown, or the mode cannot be set up, the
// launch fails with the reason, in its own words.
const LaunchScreen& Launch(Display* display) {
    const LaunchScreen& screen = LookAtScreen(display);
    if (!screen.Mode.CannotShow.empty()) {
        throw CannotShow(screen.Mode.CannotShow);
    }
    if (ScreenContext* context = ScreenContext::Made()) {
        context->Follow(screen);
    } else {
        // Owned from here on through ScreenContext::Made, until ReleaseDC.
        new ScreenContext(display, screen);
    }
    return screen;
}

}  // namespace
}  // namespace x11

namespace platform::backend {

int ScreenWidth() {
    // The launch's look at the desktop happens here.
    return x11::Launch(x11::TheDisplay()).Monitor.Width;
}

int ScreenHeight() {
    return x11::ScreenAsLastSeen(x11::TheDisplay()).Monitor.Height;
}

}  // namespace platform::backend
