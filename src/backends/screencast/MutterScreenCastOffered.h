// Whether GNOME's Mutter offers its screen cast on the session bus, for a
// launch to choose its mode by.
#pragma once

#include <chrono>

namespace screencast {

// Asks the session bus for the interface's version and waits for the answer,
// at most limit: for setting up only, as a launch sets up its connection to
// the compositor. False where there is no session bus, no Mutter, or Mutter
// does not answer in time.
bool MutterScreenCastOffered(std::chrono::milliseconds limit);

}  // namespace screencast
