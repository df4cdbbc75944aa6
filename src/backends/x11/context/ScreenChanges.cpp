#include "backends/x11/context/ScreenChanges.h"

#include <X11/extensions/Xrandr.h>

#include <utility>

namespace x11 {
namespace {

// The event RandR sends when the screen changes, asked for once for the
// connection; -1 where the server has no RandR.
int ScreenChangeEvent(Display* display) {
    static const int event = [display] {
        int first = 0;
        int error = 0;
        if (!XRRQueryExtension(display, &first, &error)) {
            return -1;
        }
        XRRSelectInput(display, DefaultRootWindow(display), RRScreenChangeNotifyMask);
        return first + RRScreenChangeNotify;
    }();
    return event;
}

}  // namespace

ScreenChanges::ScreenChanges(Display* display) : event_(ScreenChangeEvent(display)) {
    // RandR's own selection on the root, made once, brings its events.
    events_ = RootEvents::Of(display).Subscribe(NoEventMask, [this](const XEvent& event) {
        if (event.type == event_) {
            XRRUpdateConfiguration(const_cast<XEvent*>(&event));
            changed_ = true;
        }
    });
}

bool ScreenChanges::Take() {
    return std::exchange(changed_, false);
}

}  // namespace x11
