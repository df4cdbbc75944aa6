/*
 * Shows a picture through the window's background alone, which the server itself paints, so
 * nothing here answers exposures. Change swaps the background and Repaint makes it visible, while
 * Pressed empties the queue of button presses. The connection is only borrowed and must outlive
 * the window.
 */
#include "harness/PatternedWindow.h"

#include "harness/RootPattern.h"

namespace e2e {

PatternedWindow::PatternedWindow(const XConnection& x, const Rect& area) : x_(x) {
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = PatternTile(x_);
    attributes.event_mask = ButtonPressMask;
    window_ = XCreateWindow(x_.Get(), x_.Root(), area.Left, area.Top, static_cast<unsigned>(area.Width()),
                            static_cast<unsigned>(area.Height()), 0, CopyFromParent, InputOutput, CopyFromParent,
                            CWBackPixmap | CWEventMask, &attributes);
    // The server keeps the pixmap for as long as a background uses it, so our ID for it can go at
    // once.
    XFreePixmap(x_.Get(), attributes.background_pixmap);
    XStoreName(x_.Get(), window_, "pattern");
}

PatternedWindow::~PatternedWindow() {
    XDestroyWindow(x_.Get(), window_);
    XFlush(x_.Get());
}

void PatternedWindow::Repaint() {
    // A width and height of 0 reach to the window's edges.
    XClearArea(x_.Get(), window_, 0, 0, 0, 0, False);
    x_.Sync();
}

void PatternedWindow::Change() {
    plain_ = !plain_;
    if (plain_) {
        XSetWindowBackground(x_.Get(), window_, 0x3366AA);
    } else {
        const Pixmap tile = PatternTile(x_);
        XSetWindowBackgroundPixmap(x_.Get(), window_, tile);
        XFreePixmap(x_.Get(), tile);
    }
    // A new background leaves the pixels already shown as they are until the window is cleared.
    Repaint();
}

bool PatternedWindow::Pressed() {
    x_.Sync();
    XEvent event;
    bool pressed = false;
    // Takes every queued press, so two presses before one call give true once, then false.
    while (XCheckTypedWindowEvent(x_.Get(), window_, ButtonPress, &event)) {
        pressed = true;
    }
    return pressed;
}

}  // namespace e2e
