#pragma once

#include <X11/Xlib.h>

#include <memory>

#include "backends/loop/EventLoop.h"
#include "backends/mask/Mode.h"
#include "backends/overlay/Shower.h"
#include "backends/x11/launch/LaunchScreen.h"

namespace x11 {

// Sets up the mode the launch chose: its shower and the reader it needs.
// failed hears, from the loop, that the mode can go on no more. Throws what
// the shower or the reader throws when it cannot be set up, with its words.
std::unique_ptr<mask::Mode> MakeMode(Display* display, const LaunchScreen& screen, loop::EventLoop& loop,
                                     const overlay::ShowerFailed& failed);

}  // namespace x11
