// The limit: the least an X program has to do to show what Streicher shows. It
// maps a plain 168 x 76 window and, between a press on that window and the
// next, moves a 60-pixel disc every 50 ms with the same two XOR fills on the
// root window. The benchmark measures Streicher against it.
#include <X11/Xlib.h>


#include "LimitLoop.h"

namespace {

constexpr const char* Program = "streicher-limit";
constexpr unsigned long White = 0xFFFFFF;

void FillDisc(Display* display, Window root, GC gc, const limit::Disc& disc) {
    XFillArc(display, root, gc, disc.Left(), disc.Top(), limit::DiscSize, limit::DiscSize, 0, 360 * 64);
}

}  // namespace

int main() {
    const limit::Desktop desktop = limit::OpenDesktop(Program);
    if (desktop.display == nullptr) {
        return 1;
    }
    const auto [display, screen, root, screenWidth, screenHeight] = desktop;

    XGCValues values{};
    values.function = GXxor;
    values.foreground = White;
    values.subwindow_mode = IncludeInferiors;
    GC gc = XCreateGC(display, root, GCFunction | GCForeground | GCSubwindowMode, &values);

    // A fixed start and step: the limit measures cost, not randomness.
    limit::Disc disc{screenWidth / 3, screenHeight / 3, 7, 5};
    return limit::RunLoop(
        display, Program, [&](bool) { FillDisc(display, root, gc, disc); },
        [&] {
            FillDisc(display, root, gc, disc);
            limit::Bounce(disc.x, disc.stepX, screenWidth);
            limit::Bounce(disc.y, disc.stepY, screenHeight);
            FillDisc(display, root, gc, disc);
        });
}
