/*
 * Reads pixels of the root window from the X server into an Image and compares images within a
 * tolerance. Grab clips, fetches and converts to 0xRRGGBB; GrabScreen is the same for the full
 * screen size.
 */
#include "harness/Screenshot.h"

#include <X11/Xutil.h>

#include <cstring>
#include <sstream>
#include <stdexcept>

namespace e2e {

void ThrowOutside(const Rect& area, Point p) {
    std::ostringstream text;
    text << "no pixel (" << p.X << ", " << p.Y << ") in a shot of " << area;
    throw std::out_of_range(text.str());
}

Image Grab(const XConnection& x, Rect area) {
    const ScreenSize size = x.Size();
    // XGetImage fails with BadMatch for an area that reaches off the screen, so it is clipped
    // first. The image carries the clipped area, which may be smaller than the one asked for, or
    // empty with no pixels.
    area = area.Intersection({0, 0, size.Width, size.Height});
    Image image{area, {}};
    if (area.Empty()) {
        return image;
    }
    XImage* shot = XGetImage(x.Get(), x.Root(), area.Left, area.Top, static_cast<unsigned>(area.Width()),
                             static_cast<unsigned>(area.Height()), AllPlanes, ZPixmap);
    if (shot == nullptr) {
        x.Sync();
        throw std::runtime_error("XGetImage of the root failed");
    }
    image.Pixels.resize(static_cast<std::size_t>(area.Width()) * static_cast<std::size_t>(area.Height()));
    // With 32-bit, least significant byte first pixels a row can be copied as it lies; other
    // layouts go through the slower XGetPixel. Rows start bytes_per_line apart, which may be more
    // than the width needs.
    const bool direct = shot->bits_per_pixel == 32 && shot->byte_order == LSBFirst;
    for (int row = 0; row < area.Height(); ++row) {
        std::uint32_t* target = &image.Pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(area.Width())];
        if (direct) {
            std::memcpy(target, shot->data + static_cast<std::ptrdiff_t>(row) * shot->bytes_per_line,
                        static_cast<std::size_t>(area.Width()) * sizeof(std::uint32_t));
            for (int column = 0; column < area.Width(); ++column) {
                // The top byte holds no colour and may be anything, so it is cleared to let equal
                // colours compare equal.
                target[column] &= 0xFFFFFF;
            }
        } else {
            for (int column = 0; column < area.Width(); ++column) {
                target[column] = static_cast<std::uint32_t>(XGetPixel(shot, column, row)) & 0xFFFFFF;
            }
        }
    }
    XDestroyImage(shot);
    return image;
}

// Images of different areas are not near, even where their pixels match. Each image must hold one
// pixel for each point of its area, since b is indexed by a's count.
bool Near(const Image& a, const Image& b, int tolerance) {
    if (a.Area != b.Area) {
        return false;
    }
    for (std::size_t index = 0; index < a.Pixels.size(); ++index) {
        if (!Near(a.Pixels[index], b.Pixels[index], tolerance)) {
            return false;
        }
    }
    return true;
}

Image GrabScreen(const XConnection& x) {
    const ScreenSize size = x.Size();
    return Grab(x, {0, 0, size.Width, size.Height});
}

}  // namespace e2e
