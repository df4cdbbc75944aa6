// The launch: the program looks at the desktop anew and sets up the mode it
// finds right there, so that each launch works on the screen as it is then.
#include "backends/x11/connection/Display.h"
#include "backends/x11/context/TheScreenContext.h"
#include "backends/x11/launch/LaunchScreen.h"
#include "platform/Backend.h"

namespace platform::backend {

void LookAtDesktop() {
    Display* display = x11::TheDisplay();
    x11::TheScreenContext::Launch(display, x11::LookAtScreen(display));
}

}  // namespace platform::backend
