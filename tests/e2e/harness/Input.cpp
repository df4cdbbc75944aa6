/*
 * Drives an X server in two ways. One queues XTest requests on the caller's connection and then
 * calls its Sync(), a click being the move, press and release functions in that order. The other,
 * SendClick, fills in the button events itself and addresses them to a window, wherever the
 * pointer is.
 */
#include "harness/Input.h"

#include <X11/extensions/XTest.h>

#include <stdexcept>

namespace e2e {

void MovePointer(const XConnection& x, Point to) {
    // Screen -1 stands for the screen the pointer is on.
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
    // Zero means that the keyboard map has no key for the keysym. No modifier is pressed here, so
    // a keysym on a shifted level needs Shift held already.
    if (code == 0) {
        throw std::runtime_error("no key for keysym " + std::to_string(key));
    }
    XTestFakeKeyEvent(x.Get(), code, True, CurrentTime);
    XTestFakeKeyEvent(x.Get(), code, False, CurrentTime);
    x.Sync();
}

Point PointerPosition(const XConnection& x) {
    Window root = 0;
    Window child = 0;
    Point at;
    Point inChild;
    unsigned mask = 0;
    XQueryPointer(x.Get(), x.Root(), &root, &child, &at.X, &at.Y, &inChild.X, &inChild.Y, &mask);
    return at;
}

void SendClick(const XConnection& x, Window window, Point inWindow, unsigned button) {
    for (const bool press : {true, false}) {
        XEvent event{};
        event.xbutton.type = press ? ButtonPress : ButtonRelease;
        event.xbutton.display = x.Get();
        event.xbutton.window = window;
        event.xbutton.root = x.Root();
        event.xbutton.time = CurrentTime;
        event.xbutton.x = inWindow.X;
        event.xbutton.y = inWindow.Y;
        event.xbutton.button = button;
        // X reports the buttons as they were just before the event, so a release still carries its
        // own: button 3 gives 256 << 2 = 1024, Button3Mask.
        event.xbutton.state = press ? 0 : Button1Mask << (button - 1);
        event.xbutton.same_screen = True;
        XSendEvent(x.Get(), window, True, press ? ButtonPressMask : ButtonReleaseMask, &event);
    }
    x.Sync();
}

}  // namespace e2e
