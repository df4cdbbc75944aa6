#pragma once

#include <cstdint>
#include <vector>

#include "platform/Graphics.h"

namespace memory {

// 24-bit pixels as 0xRRGGBB.
using Pixel = std::uint32_t;

Pixel ToPixel(platform::TColor colour);

// A screen of pixels in memory, drawn on the way the platform's device context
// draws: the ellipse inscribed in [left, right) x [top, bottom) covers the
// pixels whose centres lie inside it; its one-pixel outline takes the pen, the
// rest the solid brush; each combined with the screen by the pen's mix; whatever
// falls outside the screen is clipped.
class MemoryScreen {
public:
    MemoryScreen(int width, int height, Pixel fill = 0);

    int Width() const { return width_; }
    int Height() const { return height_; }
    Pixel At(int x, int y) const { return pixels_[Index(x, y)]; }
    void Set(int x, int y, Pixel pixel) { pixels_[Index(x, y)] = pixel; }
    const std::vector<Pixel>& Pixels() const { return pixels_; }

    void Ellipse(int left, int top, int right, int bottom, const platform::TPen& pen,
                 const platform::TBrush& brush);

private:
    std::size_t Index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
    }
    void Mix(int x, int y, Pixel colour, platform::TPenMode mode);

    int width_;
    int height_;
    std::vector<Pixel> pixels_;
};

}  // namespace memory
