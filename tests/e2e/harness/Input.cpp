#include "harness/Input.h"

#include <X11/extensions/XTest.h>

#include <stdexcept>

namespace e2e {

void MovePointer(const XConnection& x, Point to) {
    XTestFakeMotionEvent(x.Get(), -1, to.X, to.Y, CurrentTime);
    x.Sync();
}

void PressButton(const XConnection& x, unsigned button) {
    XTestFakeButtonEvent(x.Get(), button, True, CurrentTime);
    x.Sync();
}

void ReleaseButton(const XConnection& x, unsigned button) {
    XTestFakeButtonEvent(x.Get(), button, False, CurrentTime);
    x.Sync();
}

void ClickAt(const XConnection& x, Point at, unsigned button) {
    MovePointer(x, at);
    PressButton(x, button);
    ReleaseButton(x, button);
}

void TapKey(const XConnection& x, KeySym key) {
    const KeyCode code = XKeysymToKeycode(x.Get(), key);
    if (code == 0) {
        throw std::runtime_error("no key for keysym " + std::to_string(key));
    }
    XTestFakeKeyEvent(x.Get(), code, True, CurrentTime);
    XTestFakeKeyEvent(x.Get(), code, False, CurrentTime);
    x.Sync();
}

}  // namespace e2e
