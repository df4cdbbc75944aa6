#pragma once

#include "backends/loop/EventLoop.h"

namespace x11 {

// FLTK's event loop, as the screen's readers and showers see it. A handler
// may end its own watch.
loop::EventLoop& FltkLoop();

}  // namespace x11
