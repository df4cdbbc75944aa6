#pragma once

#include <string>

#include "harness/Geometry.h"

namespace e2e {

// Sets the one output of a wlroots compositor through wlr-output-management,
// as wlr-randr would: its mode in the output's own pixels, its turn in sway's
// words ("normal", "90", "flipped-180", ...) and its scale. Throws when the
// compositor refuses.
void ConfigureOutput(const std::string& waylandSocket, ScreenSize pixels, int scale, const std::string& transform);

}  // namespace e2e
