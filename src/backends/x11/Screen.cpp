// The primary screen's size, as the last look at the desktop found it.
#include "backends/x11/connection/Display.h"
#include "backends/x11/launch/LaunchScreen.h"
#include "platform/Backend.h"

namespace platform::backend {

int ScreenWidth() {
    return x11::MonitorAsLastSeen(x11::TheDisplay()).Width;
}

int ScreenHeight() {
    return x11::MonitorAsLastSeen(x11::TheDisplay()).Height;
}

}  // namespace platform::backend
