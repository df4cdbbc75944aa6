#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "backends/wayland/Connection.h"

namespace wayland {

// The output that shows an X monitor of Xwayland: the one named as the
// monitor is (newer Xwayland names its outputs after the compositor's), else
// the one at the monitor's place (Xwayland lays its outputs where the
// compositor does); null when none is.
const Output* OutputShowing(const std::vector<std::unique_ptr<Output>>& outputs, std::string_view monitorName,
                            int monitorX, int monitorY);

}  // namespace wayland
