// The primary screen's size. A launch reads the width first: that is where
// the program looks at the screen anew, and where a context held from an
// earlier launch takes on what it finds, so that each launch works on the
// screen as it is then. Where that fails, the launch fails with the reason.
#include "backends/x11/connection/Display.h"
#include "backends/x11/launch/LaunchScreen.h"
#include "backends/x11/ScreenContext.h"
#include "platform/Backend.h"

namespace platform::backend {

int ScreenWidth() {
    const x11::LaunchScreen& screen = x11::LookAtScreen(x11::TheDisplay());
    if (x11::ScreenContext* context = x11::ScreenContext::Open()) {
        context->Follow(screen);
    }
    return screen.Monitor.Width;
}

int ScreenHeight() {
    return x11::ScreenAsLastSeen(x11::TheDisplay()).Monitor.Height;
}

}  // namespace platform::backend
