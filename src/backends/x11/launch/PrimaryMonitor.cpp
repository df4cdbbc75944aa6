#include "backends/x11/launch/PrimaryMonitor.h"

#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <memory>

#include "backends/x11/connection/XObjects.h"

namespace x11 {
namespace {

// Asked once: the server's RandR stays what it is as long as the connection,
// so a launch's look at the monitors is one query.
bool HasMonitors(Display* display) {
    static const bool hasMonitors = [display] {
        int eventBase = 0;
        int errorBase = 0;
        int major = 0;
        int minor = 0;
        return XRRQueryExtension(display, &eventBase, &errorBase) && XRRQueryVersion(display, &major, &minor) &&
               (major > 1 || (major == 1 && minor >= 5));
    }();
    return hasMonitors;
}

}  // namespace

MonitorArea RootArea(Display* display) {
    Window root = None;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    // Xlib's own figures for the screen's size are those of the connection's
    // start; the root window has the size the screen has now.
    XGetGeometry(display, DefaultRootWindow(display), &root, &x, &y, &width, &height, &border, &depth);
    return {0, 0, static_cast<int>(width), static_cast<int>(height), {}};
}

MonitorArea PrimaryMonitor(Display* display) {
    return PrimaryMonitor(display, RootArea(display));
}

MonitorArea PrimaryMonitor(Display* display, const MonitorArea& wholeScreen) {
    const int screen = DefaultScreen(display);
    if (!HasMonitors(display)) {
        return wholeScreen;
    }
    int count = 0;
    const std::unique_ptr<XRRMonitorInfo, decltype(&XRRFreeMonitors)> monitors(
        XRRGetMonitors(display, RootWindow(display, screen), True, &count), XRRFreeMonitors);
    if (!monitors || count <= 0) {
        return wholeScreen;
    }
    const XRRMonitorInfo* first = monitors.get();
    const XRRMonitorInfo* last = first + count;
    const XRRMonitorInfo* primary = std::find_if(first, last, [](const XRRMonitorInfo& m) { return m.primary; });
    const XRRMonitorInfo& chosen = primary != last ? *primary : *first;
    std::string name;
    if (const XMemory<char> atomName{XGetAtomName(display, chosen.name)}) {
        name = atomName.get();
    }
    return {chosen.x, chosen.y, chosen.width, chosen.height, name};
}

}  // namespace x11
