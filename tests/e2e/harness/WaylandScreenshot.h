#pragma once

#include "harness/HeadlessCompositor.h"
#include "harness/Screenshot.h"

namespace e2e {

// What the compositor's output shows, taken by grim through wlr-screencopy,
// in the output's own pixels.
Image WaylandShot(const HeadlessCompositor& compositor);

}  // namespace e2e
