// The primary screen's size, as the last look at the desktop found it.
#include "backends/x11/connection/Display.h"
#include "backends/x11/launch/LaunchScreen.h"
#include "platform/Backend.h"

namespace platform::backend {

int ScreenWidth() {
    return x11::ScreenAsLastSeen(x11::TheDisplay()).Monitor.Width;
}

int ScreenHeight() {
    return x11::ScreenAsLastSeen(x11::TheDisplay()).Monitor.Height;
}

}  // namespace platform::backend
