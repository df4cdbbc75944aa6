#pragma once

#include <X11/Xlib.h>

#include <functional>

namespace x11 {

// While alive, runs its action on every window the program maps, just before
// the map request. FLTK creates a window, writes frame hints of its own and
// maps it in one call, with no hook in between; the program's link routes
// FLTK's XMapWindow through here (ld --wrap), so that the form's own hints are
// on the window before a window manager sees it.
class BeforeMap {
public:
    explicit BeforeMap(std::function<void(Display*, Window)> action);
    BeforeMap(const BeforeMap&) = delete;
    BeforeMap& operator=(const BeforeMap&) = delete;
    ~BeforeMap();
};

}  // namespace x11
