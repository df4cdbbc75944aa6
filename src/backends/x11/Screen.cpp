// The primary screen's size, and the launch: the core reads the screen's
// width first at each launch (TStreicher::SauronClick), and that read is
// where the program looks at the desktop anew and sets up the mode it finds
// right, so that each launch works on the screen as it is then.
#include "backends/x11/ScreenContext.h"
#include "backends/x11/connection/Display.h"
#include "backends/x11/launch/LaunchScreen.h"
#include "platform/Backend.h"

namespace platform::backend {

int ScreenWidth() {
    Display* display = x11::TheDisplay();
    // The launch: a look at the desktop, and the mode it finds set up.
    const x11::LaunchScreen& screen = x11::LookAtScreen(display);
    x11::ScreenContext::Launch(display, screen);
    return screen.Monitor.Width;
}

int ScreenHeight() {
    return x11::ScreenAsLastSeen(x11::TheDisplay()).Monitor.Height;
}

}  // namespace platform::backend
