// Whether KWin's screenshot service is on the session bus, for a launch to
// choose its mode by.
#pragma once

#include <chrono>

namespace kwin {

// Asks the session bus for the interface's version and waits for the answer,
// at most limit: for setting up only, as a launch sets up its connection to
// the compositor. False where there is no session bus, no KWin, or KWin does
// not answer in time.
bool ScreenShotOffered(std::chrono::milliseconds limit);

}  // namespace kwin
