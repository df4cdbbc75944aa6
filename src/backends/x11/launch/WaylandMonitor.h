#pragma once

#include "backends/wayland/MonitorOnXwayland.h"
#include "backends/x11/launch/PrimaryMonitor.h"

namespace x11 {

// The monitor as the Wayland side knows it: by its RandR name, and its place
// on the root.
inline wayland::MonitorOnXwayland OnXwayland(const MonitorArea& monitor) {
    return {monitor.Name, {monitor.X, monitor.Y, monitor.X + monitor.Width, monitor.Y + monitor.Height}};
}

}  // namespace x11
