#pragma once

#include "harness/Xlib.h"

#include "harness/Geometry.h"
#include "harness/XConnection.h"

namespace e2e {

// An X window of the test's own beneath the disc, named "pattern": it shows
// the tests' pattern (or, changed, a plain colour) and notes the presses
// that reach it. Mapped by the caller, who knows how the desktop places it.
class PatternedWindow {
public:
    PatternedWindow(const XConnection& x, const Rect& area);
    PatternedWindow(const PatternedWindow&) = delete;
    PatternedWindow& operator=(const PatternedWindow&) = delete;
    ~PatternedWindow();

    Window Id() const { return window_; }
    // Draws the same pixels anew, as a busy window would.
    void Repaint();
    // Another picture: a plain colour, or the pattern back.
    void Change();
    // Whether a button press reached it since last asked.
    bool Pressed();

private:
    const XConnection& x_;
    Window window_;
    bool plain_ = false;
};

}  // namespace e2e
