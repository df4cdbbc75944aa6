#include "backends/x11/Display.h"
#include "backends/x11/PrimaryMonitor.h"
#include "platform/Screen.h"

namespace platform {

int TScreen::Width() const {
    return x11::PrimaryMonitor(x11::TheDisplay()).Width;
}

int TScreen::Height() const {
    return x11::PrimaryMonitor(x11::TheDisplay()).Height;
}

const TScreen Screen;

}  // namespace platform
