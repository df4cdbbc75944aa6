/*
 * Finds the area of the monitor to work on: the one marked primary, else the first listed, else
 * the whole X screen when RandR cannot list monitors or lists none.
 */
#include "backends/x11/PrimaryMonitor.h"

#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <memory>

namespace x11 {
namespace {

// The monitor calls came with RandR 1.5, so 1.4 is refused while 1.5 and 2.0 pass; without the
// extension the version is not asked for.
bool HasMonitors(Display* display) {
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    return XRRQueryExtension(display, &eventBase, &errorBase) && XRRQueryVersion(display, &major, &minor) &&
           (major > 1 || (major == 1 && minor >= 5));
}

}  // namespace

MonitorArea PrimaryMonitor(Display* display) {
    const int screen = DefaultScreen(display);
    const MonitorArea wholeScreen{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
    if (!HasMonitors(display)) {
        return wholeScreen;
    }
    int count = 0;
    // True asks for active monitors only. The list is freed as one block on return, so the chosen
    // area is copied out of it.
    const std::unique_ptr<XRRMonitorInfo, decltype(&XRRFreeMonitors)> monitors(
        XRRGetMonitors(display, RootWindow(display, screen), True, &count), XRRFreeMonitors);
    if (!monitors || count <= 0) {
        return wholeScreen;
    }
    const XRRMonitorInfo* first = monitors.get();
    const XRRMonitorInfo* last = first + count;
    const XRRMonitorInfo* primary = std::find_if(first, last, [](const XRRMonitorInfo& m) { return m.primary; });
    const XRRMonitorInfo& chosen = primary != last ? *primary : *first;
    return {chosen.x, chosen.y, chosen.width, chosen.height};
}

}  // namespace x11
