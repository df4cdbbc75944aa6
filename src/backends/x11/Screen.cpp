#include "backends/x11/Display.h"
#include "backends/x11/PrimaryMonitor.h"
#include "platform/Backend.h"

namespace platform::backend {

int ScreenWidth() {
    return x11::PrimaryMonitor(x11::TheDisplay()).Width;
}

int ScreenHeight() {
    return x11::PrimaryMonitor(x11::TheDisplay()).Height;
}

}  // namespace platform::backend
