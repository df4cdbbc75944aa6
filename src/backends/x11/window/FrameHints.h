#pragma once

#include <X11/Xlib.h>

#include "platform/Forms.h"

namespace x11 {

// Tells the window manager which frame functions and decorations the form's
// border style and border icons allow, in the Motif hints every common
// window manager reads.
void SetFrameHints(Display* display, Window window, const platform::TFormDescription& description);

}  // namespace x11
