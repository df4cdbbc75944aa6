/*
 * Looks a monitor up by its name and top left corner among the connection's outputs, and turns a
 * null result into an exception, so callers get a reference.
 */
#include "backends/wayland/MonitorOnXwayland.h"

#include "backends/wayland/OutputMatch.h"
#include "backends/wayland/Texts.h"
#include "platform/SysUtils.h"

namespace wayland {

const Output& OutputFor(const Connection& connection, const MonitorOnXwayland& monitor) {
    const Output* output = OutputShowing(connection.Outputs(), monitor.Name, monitor.Area.Left, monitor.Area.Top);
    if (output == nullptr) {
        throw platform::Exception(texts::OutputMissing(monitor.Name, monitor.Area.Left, monitor.Area.Top));
    }
    return *output;
}

}  // namespace wayland
