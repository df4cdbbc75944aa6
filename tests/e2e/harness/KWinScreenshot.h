#pragma once

#include "harness/HeadlessCompositor.h"
#include "harness/Screenshot.h"

namespace e2e {

// What KWin's output shows, in its own pixels, from KWin's ScreenShot2 on
// its session bus, taken by the test's own program as any authorized
// program takes it.
Image KWinShot(const HeadlessCompositor& kwin);

}  // namespace e2e
