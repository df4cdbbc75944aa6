/*
 * Draws ellipses into a vector of pixels, row by row. RowSpan finds the columns a row covers, the
 * spans of the neighbouring rows tell outline from inside, and Mix writes the pen's or the brush's
 * colour. Spans are computed in the rectangle's coordinates and clipped afterwards, so an ellipse
 * partly off the screen keeps its shape.
 */
#include "backends/memory/MemoryScreen.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace memory {
namespace {

// The columns [first, last] of one row of an ellipse, in the rectangle's
// coordinates; none when the row misses it.
struct Span {
    std::int64_t first;
    std::int64_t last;
};

// Pixel (x, y) of a w x h rectangle is inside when its centre is:
// (2x + 1 - w)^2 h^2 + (2y + 1 - h)^2 w^2 <= w^2 h^2.
std::optional<Span> RowSpan(std::int64_t w, std::int64_t h, std::int64_t y) {
    if (y < 0 || y >= h) {
        return std::nullopt;
    }
    const std::int64_t v = 2 * y + 1 - h;
    // Doubles, because the products outgrow 64 bits: with both sides at 65536, w^2 h^2 is already
    // 2^64.
    const double ww = static_cast<double>(w) * static_cast<double>(w);
    const double hh = static_cast<double>(h) * static_cast<double>(h);
    const double room = ww * hh - static_cast<double>(v) * static_cast<double>(v) * ww;
    if (room < 0) {
        return std::nullopt;
    }
    const auto fits = [&](std::int64_t u) {
        return static_cast<double>(u) * static_cast<double>(u) * hh <= room;
    };
    // u = 2x + 1 - w runs over the values of w's opposite parity; find the largest that fits.
    auto u = static_cast<std::int64_t>(std::floor(std::sqrt(room / hh)));
    if ((u + w) % 2 == 0) {
        --u;
    }
    // The root may be rounded either way, so both loops settle u by the inequality itself, in
    // steps of 2 to keep its parity.
    while (fits(u + 2)) {
        u += 2;
    }
    while (u >= 0 && !fits(u)) {
        u -= 2;
    }
    // A row can miss every centre: the top row of a 2 x 10 ellipse has room 76, but u = 1 needs
    // 100.
    if (u < 0) {
        return std::nullopt;
    }
    return Span{(w - 1 - u) / 2, (w - 1 + u) / 2};
}

bool Contains(const std::optional<Span>& span, std::int64_t x) {
    return span && span->first <= x && x <= span->last;
}

}  // namespace

Pixel ToPixel(platform::TColor colour) {
    return (Pixel{colour.Red} << 16) | (Pixel{colour.Green} << 8) | Pixel{colour.Blue};
}

MemoryScreen::MemoryScreen(int width, int height, Pixel fill)
    : width_(width), height_(height),
      pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill) {}

// Does no clipping: the caller must pass a place on the screen. Under XOR, mixing the same colour
// twice restores the pixel.
void MemoryScreen::Mix(int x, int y, Pixel colour, platform::TPenMode mode) {
    Pixel& pixel = pixels_[Index(x, y)];
    pixel = mode == platform::TPenMode::pmXor ? pixel ^ colour : colour;
}

void MemoryScreen::Ellipse(int left, int top, int right, int bottom, const platform::TPen& pen,
                           const platform::TBrush& brush) {
    const std::int64_t w = std::int64_t{right} - left;
    const std::int64_t h = std::int64_t{bottom} - top;
    if (w <= 0 || h <= 0) {
        return;
    }
    const Pixel penPixel = ToPixel(pen.Color);
    const Pixel brushPixel = ToPixel(brush.Color);

    const std::int64_t firstRow = std::max<std::int64_t>(top, 0);
    const std::int64_t lastRow = std::min<std::int64_t>(bottom, height_) - 1;
    for (std::int64_t row = firstRow; row <= lastRow; ++row) {
        const std::int64_t y = row - top;
        const auto span = RowSpan(w, h, y);
        if (!span) {
            continue;
        }
        // Rows outside the rectangle have no span, so the whole first and last rows count as
        // outline. In the 4 x 4 case, row 1 takes the pen at columns 0 and 3 and the brush at 1
        // and 2.
        const auto above = RowSpan(w, h, y - 1);
        const auto below = RowSpan(w, h, y + 1);
        const std::int64_t firstColumn = std::max<std::int64_t>(left + span->first, 0);
        const std::int64_t lastColumn = std::min<std::int64_t>(left + span->last, std::int64_t{width_} - 1);
        for (std::int64_t column = firstColumn; column <= lastColumn; ++column) {
            const std::int64_t x = column - left;
            const bool outline = x == span->first || x == span->last || !Contains(above, x) || !Contains(below, x);
            if (outline) {
                Mix(static_cast<int>(column), static_cast<int>(row), penPixel, pen.Mode);
            } else {
                Mix(static_cast<int>(column), static_cast<int>(row), brushPixel, pen.Mode);
            }
        }
    }
}

}  // namespace memory
