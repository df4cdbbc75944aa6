#pragma once

#include <cstdint>
#include <vector>

#include "harness/Geometry.h"
#include "harness/XConnection.h"

namespace e2e {

// Pixels of a part of the root window as 0xRRGGBB, row by row.
struct Image {
    Rect Area;
    std::vector<std::uint32_t> Pixels;

    std::uint32_t At(Point p) const {
        return Pixels[static_cast<std::size_t>(p.Y - Area.Top) * static_cast<std::size_t>(Area.Width()) +
                      static_cast<std::size_t>(p.X - Area.Left)];
    }
    friend bool operator==(const Image&, const Image&) = default;
};

// What the screen shows in area (clipped to the screen): windows, and what was
// drawn over them on the root.
Image Grab(const XConnection& x, Rect area);
Image GrabScreen(const XConnection& x);

}  // namespace e2e
