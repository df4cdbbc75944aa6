#include "backends/wayland/MonitorOnXwayland.h"

#include "backends/wayland/OutputMatch.h"
#include "platform/SysUtils.h"

namespace wayland {

const Output& OutputFor(const Connection& connection, const MonitorOnXwayland& monitor) {
    const Output* output = OutputShowing(connection.Outputs(), monitor.Name, monitor.Area.Left, monitor.Area.Top);
    if (output == nullptr) {
        throw platform::Exception("Wayland: no output of the compositor shows the monitor " + monitor.Name + " at " +
                                  std::to_string(monitor.Area.Left) + "," + std::to_string(monitor.Area.Top));
    }
    return *output;
}

}  // namespace wayland
