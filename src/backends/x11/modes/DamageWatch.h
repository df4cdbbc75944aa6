#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <functional>
#include <map>

#include "backends/mask/InversionMask.h"
#include "backends/x11/window/RootEvents.h"

namespace x11 {

// What changes on the screen beneath the overlay, from the Damage extension:
// drawing into any window on the root but the program's own overlay
// windows, windows mapped, moved, restacked or taken off, and a new
// wallpaper. Told as boxes in the root's coordinates, from the event loop.
class DamageWatch {
public:
    using Changed = std::function<void(const mask::Box& box)>;

    // Whether the server has the Damage extension.
    static bool Offered(Display* display);
    // Starts watching every window on the root.
    DamageWatch(Display* display, Changed changed);
    DamageWatch(const DamageWatch&) = delete;
    DamageWatch& operator=(const DamageWatch&) = delete;
    ~DamageWatch();

private:
    struct Watched {
        Damage Drawn = None;
        mask::Box Box;
        bool Mapped = false;
    };

    void Take(const XEvent& event);
    void Watch(Window window, const mask::Box& box, bool mapped, bool overrideRedirect);
    void Forget(Window window);
    void Tell(const mask::Box& box) const;

    Display* display_;
    Window root_;
    Changed changed_;
    int damageEvent_ = 0;
    unsigned long ownBase_ = 0;
    unsigned long ownMask_ = 0;
    Atom wallpaper_ = None;
    Atom setRootWallpaper_ = None;
    std::map<Window, Watched> windows_;
    RootEvents::Subscription events_;
};

}  // namespace x11
