#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

#include "backends/loop/EventLoop.h"
#include "backends/mask/Box.h"
#include "backends/x11/window/RootEvents.h"

namespace x11 {

// What changes on the screen beneath the overlay, from the Damage extension:
// drawing into any window on the root but the program's own overlay
// windows, windows mapped, moved, restacked or taken off, and a new
// wallpaper. Told as boxes in the root's coordinates, from the event loop.
//
// The server tells of a window's drawing once, with the box round it, and
// again only as that box grows, until the watch takes the drawing off its
// hands, TakePause after the first news: however fast others draw, a
// window costs a few events in each pause, not one for each stroke.
class DamageWatch {
public:
    using Changed = std::function<void(const mask::Box& box)>;

    static constexpr std::chrono::milliseconds TakePause{50};

    // Whether the server has the Damage extension.
    static bool Offered(Display* display);
    // Starts watching every window on the root.
    DamageWatch(loop::EventLoop& loop, Display* display, Changed changed);
    DamageWatch(const DamageWatch&) = delete;
    DamageWatch& operator=(const DamageWatch&) = delete;
    ~DamageWatch();

private:
    struct Watched {
        Damage Drawn = None;
        mask::Box Box;
        bool Mapped = false;
        // Round what was drawn since the drawing was last taken, in the
        // root's coordinates.
        mask::Box DrawnSince;
    };

    void Take(const XEvent& event);
    void Watch(Window window, const mask::Box& box, bool mapped, bool overrideRedirect);
    void Forget(Window window);
    void Tell(const mask::Box& box) const;
    // Takes the drawing told of off the server's hands, so that it tells
    // of the next.
    void TakeDrawing();

    loop::EventLoop& loop_;
    Display* display_;
    Window root_;
    Changed changed_;
    int damageEvent_ = 0;
    unsigned long ownBase_ = 0;
    unsigned long ownMask_ = 0;
    Atom wallpaper_ = None;
    Atom setRootWallpaper_ = None;
    std::map<Window, Watched> windows_;
    std::unique_ptr<loop::Watch> take_;
    RootEvents::Subscription events_;
};

}  // namespace x11
