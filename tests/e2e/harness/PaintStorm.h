#pragma once

#include "harness/Xlib.h"

#include <cstdint>
#include <string>

#include "harness/Geometry.h"
#include "harness/XConnection.h"

namespace e2e {

// A window of another client's that paints in many small strokes, as a busy
// animation or a video does: each paint a 4 x 4 fill of a request of its own,
// one place after another across the window, in colours that change.
class PaintStorm {
public:
    // Maps the window over area and waits until the server has drawn it.
    PaintStorm(const std::string& displayName, const Rect& area);
    PaintStorm(const PaintStorm&) = delete;
    PaintStorm& operator=(const PaintStorm&) = delete;
    ~PaintStorm();

    Window Id() const { return window_; }
    // Makes count paints, perSecond of them each second, and waits until
    // the server has handled them.
    void Paint(int count, int perSecond);
    // Fills the whole window with colour, in one paint, and waits until the
    // server has handled it.
    void Fill(std::uint32_t colour);

private:
    XConnection x_;
    Rect area_;
    Window window_;
    GC gc_;
    int painted_ = 0;
};

}  // namespace e2e
