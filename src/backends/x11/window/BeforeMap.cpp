/*
 * Keeps one action for the whole program, which the link-time wrapper runs before it passes the
 * call on to Xlib.
 */
#include "backends/x11/window/BeforeMap.h"

#include <utility>

namespace x11 {
namespace {

std::function<void(Display*, Window)> beforeMap;

}  // namespace

BeforeMap::BeforeMap(std::function<void(Display*, Window)> action) {
    // A second object would replace the first one's action.
    beforeMap = std::move(action);
}

BeforeMap::~BeforeMap() {
    beforeMap = nullptr;
}

}  // namespace x11

extern "C" int __real_XMapWindow(Display* display, Window window);

extern "C" int __wrap_XMapWindow(Display* display, Window window) {
    if (x11::beforeMap) {
        x11::beforeMap(display, window);
    }
    return __real_XMapWindow(display, window);
}
