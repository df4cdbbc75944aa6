/*
 * Asks RandR for the monitors of an X connection and turns the chosen one into a rectangle in root
 * coordinates.
 */
#include "harness/Monitors.h"

#include <X11/extensions/Xrandr.h>

namespace e2e {

Rect PrimaryMonitor(const XConnection& x) {
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(x.Get(), x.Root(), True, &count);
    const ScreenSize size = x.Size();
    Rect primary{0, 0, size.Width, size.Height};
    if (monitors != nullptr && count > 0) {
        const XRRMonitorInfo* chosen = &monitors[0];
        for (int index = 0; index < count; ++index) {
            if (monitors[index].primary) {
                chosen = &monitors[index];
            }
        }
        // RandR gives a corner and a size, Rect takes edges: x 1920 with width 1280 becomes Left
        // 1920, Right 3200.
        primary = {chosen->x, chosen->y, chosen->x + chosen->width, chosen->y + chosen->height};
    }
    if (monitors != nullptr) {
        XRRFreeMonitors(monitors);
    }
    return primary;
}

}  // namespace e2e
