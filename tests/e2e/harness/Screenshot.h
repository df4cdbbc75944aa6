#pragma once

#include <cstdint>
#include <vector>

#include "harness/Geometry.h"
#include "harness/XConnection.h"

namespace e2e {

[[noreturn]] void ThrowOutside(const Rect& area, Point p);

// Pixels of a part of the root window as 0xRRGGBB, row by row.
struct Image {
    Rect Area;
    std::vector<std::uint32_t> Pixels;

    // Throws for a point outside Area: a test that asks for one misjudged
    // where the window it looks at is.
    std::uint32_t At(Point p) const {
        if (!Area.Contains(p)) {
            ThrowOutside(Area, p);
        }
        return Pixels[static_cast<std::size_t>(p.Y - Area.Top) * static_cast<std::size_t>(Area.Width()) +
                      static_cast<std::size_t>(p.X - Area.Left)];
    }
    friend bool operator==(const Image&, const Image&) = default;
};

// Whether each colour channel of a and b lies within tolerance levels.
inline bool Near(std::uint32_t a, std::uint32_t b, int tolerance) {
    if (a == b) {
        return true;
    }
    for (int shift = 0; shift < 24; shift += 8) {
        const int difference = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (difference > tolerance || difference < -tolerance) {
            return false;
        }
    }
    return true;
}
bool Near(const Image& a, const Image& b, int tolerance);

// What the screen shows in area (clipped to the screen): windows, and what was
// drawn over them on the root.
Image Grab(const XConnection& x, Rect area);
Image GrabScreen(const XConnection& x);

}  // namespace e2e
