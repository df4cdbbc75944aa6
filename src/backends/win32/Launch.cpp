#include "platform/Backend.h"

namespace platform::backend {

// Windows draws the disc on the screen's own device context whatever the
// desktop, and tells the screen's size at each read: a launch has nothing to
// find out beforehand.
void LookAtDesktop() {}

}  // namespace platform::backend
