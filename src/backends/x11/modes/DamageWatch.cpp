/*
 * Turns X events about the root's child windows into boxes of screen that changed, and hands each
 * to the callback given at construction. The constructor subscribes on the root and fills a map
 * with one damage object per window; Take then keeps that map in step with windows that come, go,
 * move or are mapped. Drawing takes a second path: a damage event widens the window's box, tells
 * it and starts a timer, and TakeDrawing empties the server's record when the timer fires.
 * Requests on windows run under an ErrorWatch, as another client may destroy one at any moment.
 */
#include "backends/x11/modes/DamageWatch.h"

#include <X11/Xlib-xcb.h>

#include <utility>

#include "backends/x11/connection/XErrors.h"
#include "backends/x11/connection/XObjects.h"

namespace x11 {
namespace {

// X gives the outer corner of the border but a size without it, so the border counts twice: x 10,
// width 100 and border 2 end at 114.
mask::Box BoxOf(int x, int y, int width, int height, int border) {
    return {x, y, x + width + 2 * border, y + height + 2 * border};
}

}  // namespace

bool DamageWatch::Offered(Display* display) {
    int events = 0;
    int errors = 0;
    return XDamageQueryExtension(display, &events, &errors) != 0;
}

DamageWatch::DamageWatch(loop::EventLoop& loop, Display* display, Changed changed)
    : loop_(loop), display_(display), root_(DefaultRootWindow(display)), changed_(std::move(changed)) {
    int errors = 0;
    XDamageQueryExtension(display_, &damageEvent_, &errors);
    const xcb_setup_t* setup = xcb_get_setup(XGetXCBConnection(display_));
    // The server gives each connection its own range of ids: a window made on this one equals the
    // base once the mask's bits are cleared, which is how Watch knows the program's own.
    ownBase_ = setup->resource_id_base;
    ownMask_ = setup->resource_id_mask;
    // With False the atom is made if nobody has used the name yet, so a wallpaper program that
    // starts later still matches.
    wallpaper_ = XInternAtom(display_, "_XROOTPMAP_ID", False);
    setRootWallpaper_ = XInternAtom(display_, "ESETROOT_PMAP_ID", False);
    // The windows that come, go and move from here on are heard of, and
    // then the ones there already looked up.
    events_ = RootEvents::Of(display_).Subscribe(SubstructureNotifyMask | PropertyChangeMask,
                                                 [this](const XEvent& event) { Take(event); });
    Window rootReturn = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    // A window made between the subscription and this query is in the list and also comes as a
    // CreateNotify; Watch replaces the first entry then.
    if (XQueryTree(display_, root_, &rootReturn, &parent, &children, &count) != 0) {
        const XMemory<Window> owned(children);
        for (unsigned i = 0; i < count; ++i) {
            // A window gone meanwhile is no one's concern.
            ErrorWatch looked(display_);
            XWindowAttributes attributes{};
            const Status found = XGetWindowAttributes(display_, children[i], &attributes);
            if (looked.Finish() == Success && found != 0) {
                Watch(children[i], BoxOf(attributes.x, attributes.y, attributes.width, attributes.height,
                                         attributes.border_width),
                      attributes.map_state == IsViewable, attributes.override_redirect != 0);
            }
        }
    }
}

DamageWatch::~DamageWatch() {
    // The timer and the subscription go first, as both call back into this object and the map.
    take_.reset();
    events_ = {};
    const ErrorWatch dropped(display_);
    for (const auto& [window, watched] : windows_) {
        XDamageDestroy(display_, watched.Drawn);
    }
}

void DamageWatch::Watch(Window window, const mask::Box& box, bool mapped, bool overrideRedirect) {
    // The overlay's own windows show the program's pictures, not what lies beneath.
    if (overrideRedirect && (window & ~ownMask_) == ownBase_) {
        return;
    }
    // A window already known loses its old damage first; overwriting the entry would lose the id
    // and leave that damage reporting on the server.
    Forget(window);
    // Destroyed before this, the window takes its damage with it.
    const ErrorWatch mayBeGone(display_);
    windows_[window] = {XDamageCreate(display_, window, XDamageReportBoundingBox), box, mapped, {}};
}

void DamageWatch::Forget(Window window) {
    const auto found = windows_.find(window);
    if (found != windows_.end()) {
        const ErrorWatch mayBeGone(display_);
        XDamageDestroy(display_, found->second.Drawn);
        windows_.erase(found);
    }
}

void DamageWatch::Tell(const mask::Box& box) const {
    if (!box.Empty()) {
        changed_(box);
    }
}

void DamageWatch::TakeDrawing() {
    // An empty take_ is what lets the next damage event start a new pause.
    take_.reset();
    const ErrorWatch mayBeGone(display_);
    for (auto& [window, watched] : windows_) {
        if (watched.DrawnSince.Empty()) {
            continue;
        }
        // None for both regions empties the whole damage, so the next stroke is reported again,
        // even inside the old box.
        XDamageSubtract(display_, watched.Drawn, None, None);
        // What was drawn since the last news lies within the box told then;
        // taken now, it is told again, as the server will not.
        if (watched.Mapped) {
            Tell(watched.DrawnSince);
        }
        watched.DrawnSince = {};
    }
    // Without the flush the subtractions could wait in Xlib's buffer, and the server would stay
    // silent about new drawing.
    XFlush(display_);
}

void DamageWatch::Take(const XEvent& event) {
    // The extension's event numbers are known only at run time, so this cannot be a case of the
    // switch below.
    if (event.type == damageEvent_ + XDamageNotify) {
        const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
        const auto found = windows_.find(damage.drawable);
        // Events already on their way when a window was forgotten still arrive here.
        if (found == windows_.end()) {
            return;
        }
        // The box round all that was drawn since the drawing was last taken.
        const int x = damage.geometry.x + damage.area.x;
        // The area is relative to the window, the geometry to the root: a window at 100,50 with an
        // area at 5,8 of 20 by 10 gives 105,58 to 125,68.
        const int y = damage.geometry.y + damage.area.y;
        Watched& watched = found->second;
        watched.DrawnSince = watched.DrawnSince.United({x, y, x + damage.area.width, y + damage.area.height});
        if (watched.Mapped) {
            Tell(watched.DrawnSince);
        }
        // One timer serves all windows, and later events do not push it back: news at 0, 20 and 45
        // ms is taken at about 50.
        if (!take_) {
            take_ = loop_.After(TakePause, [this] { TakeDrawing(); });
        }
        return;
    }
    switch (event.type) {
    case CreateNotify:
        if (event.xcreatewindow.parent == root_) {
            const XCreateWindowEvent& made = event.xcreatewindow;
            // A new window starts unmapped; its MapNotify tells the box once it shows.
            Watch(made.window, BoxOf(made.x, made.y, made.width, made.height, made.border_width), false,
                  made.override_redirect != 0);
        }
        break;
    case DestroyNotify:
        if (event.xdestroywindow.event == root_) {
            const auto found = windows_.find(event.xdestroywindow.window);
            if (found != windows_.end()) {
                if (found->second.Mapped) {
                    Tell(found->second.Box);
                }
                // The damage went with the window.
                windows_.erase(found);
            }
        }
        break;
    case ReparentNotify:
        if (event.xreparent.event == root_ && event.xreparent.parent != root_) {
            Forget(event.xreparent.window);
        }
        break;
    case MapNotify:
    case UnmapNotify: {
        const bool mapped = event.type == MapNotify;
        const Window window = mapped ? event.xmap.window : event.xunmap.window;
        // The event field names the window the notice was selected on; comparing it with the root
        // leaves out copies reported to the window itself.
        const Window parent = mapped ? event.xmap.event : event.xunmap.event;
        const auto found = windows_.find(window);
        if (parent == root_ && found != windows_.end()) {
            found->second.Mapped = mapped;
            Tell(found->second.Box);
        }
        break;
    }
    case ConfigureNotify:
        if (event.xconfigure.event == root_) {
            const XConfigureEvent& moved = event.xconfigure;
            const auto found = windows_.find(moved.window);
            if (found != windows_.end()) {
                // The old place is uncovered and the new one covered: a move from 0–100 to 50–150
                // tells 0–150. An unmapped window only has its box updated, for when it is mapped.
                const mask::Box before = found->second.Box;
                found->second.Box = BoxOf(moved.x, moved.y, moved.width, moved.height, moved.border_width);
                if (found->second.Mapped) {
                    // Restacked, it may now lie over or under another one.
                    Tell(before.United(found->second.Box));
                }
            }
        }
        break;
    case PropertyNotify:
        // The root itself has no damage object, so a new wallpaper is noticed through these
        // properties instead.
        if (event.xproperty.window == root_ &&
            (event.xproperty.atom == wallpaper_ || event.xproperty.atom == setRootWallpaper_)) {
            int width = DisplayWidth(display_, DefaultScreen(display_));
            int height = DisplayHeight(display_, DefaultScreen(display_));
            Tell({0, 0, width, height});
        }
        break;
    default:
        break;
    }
}

}  // namespace x11
