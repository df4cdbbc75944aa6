#pragma once

#include <string>

#include "backends/mask/Box.h"
#include "backends/wayland/Connection.h"

namespace wayland {

// The X monitor the disc is drawn on: its RandR name, and its place in the
// mask, which is in X's coordinates.
struct MonitorOnXwayland {
    std::string Name;
    mask::Box Area;
};

// The output of the connection that shows the monitor. Throws
// platform::Exception when none does.
const Output& OutputFor(const Connection& connection, const MonitorOnXwayland& monitor);

}  // namespace wayland
