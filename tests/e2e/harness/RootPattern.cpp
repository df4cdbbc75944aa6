/*
 * Draws a 61 by 61 pixel tile on the server point by point, makes it the root's background and
 * repaints the root from it.
 */
#include "harness/RootPattern.h"

#include <X11/Xutil.h>

#include <stdexcept>

namespace e2e {

Pixmap PatternTile(const XConnection& x) {
    // 61 pixels do not divide the disc's 60, so no two discs see the same ground.
    constexpr int Tile = 61;
    Display* display = x.Get();
    const int screen = DefaultScreen(display);
    const Pixmap tile = XCreatePixmap(display, x.Root(), Tile, Tile, static_cast<unsigned>(DefaultDepth(display, screen)));
    const GC gc = XCreateGC(display, tile, 0, nullptr);
    for (int row = 0; row < Tile; ++row) {
        for (int column = 0; column < Tile; ++column) {
            // Column and row end at 60, so red and green stay within 240: column 5, row 3 gives
            // red 20, green 12 and blue (5 ^ 3) * 4 = 24, the pixel 0x140C18.
            const unsigned long red = static_cast<unsigned long>(column * 4);
            const unsigned long green = static_cast<unsigned long>(row * 4);
            const unsigned long blue = static_cast<unsigned long>(((column ^ row) * 4) & 0xFF);
            XSetForeground(display, gc, (red << 16) | (green << 8) | blue);
            XDrawPoint(display, tile, gc, column, row);
        }
    }
    XFreeGC(display, gc);
    return tile;
}

void PatternRoot(const XConnection& x) {
    Display* display = x.Get();
    const Pixmap tile = PatternTile(x);
    XSetWindowBackgroundPixmap(display, x.Root(), tile);
    // The server holds on to a pixmap in use as a background, so the ID can go at once. The clear
    // is what makes the new background show.
    XFreePixmap(display, tile);
    XClearWindow(display, x.Root());
    x.Sync();
}

}  // namespace e2e
