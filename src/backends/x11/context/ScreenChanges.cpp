#include "backends/x11/context/ScreenChanges.h"

#include <FL/Fl.H>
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
    Fl::add_system_handler(Watch, this);
}

ScreenChanges::~ScreenChanges() {
    Fl::remove_system_handler(Watch);
}

int ScreenChanges::Watch(void* event, void* self) {
    auto* x = static_cast<XEvent*>(event);
    auto& changes = *static_cast<ScreenChanges*>(self);
    if (x->type == changes.event_) {
        XRRUpdateConfiguration(x);
        changes.changed_ = true;
    }
    return 0;
}

bool ScreenChanges::Take() {
    return std::exchange(changed_, false);
}

}  // namespace x11
