/*
 * Turns ellipse calls in the program's coordinates into changes of the mask, shifted by the
 * screen's corner and clipped to the screen. SelectTools keeps no tools: it only checks that they
 * amount to an inversion, so Ellipse has no tool state to consult. Each recorded ellipse is then
 * handed to the derived class through Recorded.
 */
#include "backends/mask/MaskContext.h"

#include <stdexcept>

#include "platform/Graphics.h"

namespace mask {

void MaskContext::SelectTools(const platform::TPen& pen, const platform::TBrush& brush) {
    const bool black = pen.Color.Red == 0 && pen.Color.Green == 0 && pen.Color.Blue == 0;
    const bool white = brush.Color.Red == 255 && brush.Color.Green == 255 && brush.Color.Blue == 255;
    if (pen.Mode != platform::TPenMode::pmXor || !black || !white || brush.Style != platform::TBrushStyle::bsSolid) {
        throw std::invalid_argument("the screen shows inversions only: a white brush and a black pen under XOR");
    }
}

void MaskContext::Ellipse(int left, int top, int right, int bottom) {
    // Widened to 64 bits, so that neither the shift nor the difference of two edges overflows an
    // int. A left of -10 on a screen starting at 1920 becomes 1910.
    const std::int64_t x = std::int64_t{left} + screen_.Left;
    const std::int64_t y = std::int64_t{top} + screen_.Top;
    const std::int64_t width = std::int64_t{right} - left;
    const std::int64_t height = std::int64_t{bottom} - top;
    // Beyond the range of int it cannot touch the screen.
    if (width <= 0 || height <= 0 || x < -65536 || y < -65536 || x > 65536 || y > 65536 || width > 65535 ||
        height > 65535) {
        return;
    }
    const auto l = static_cast<int>(x);
    const auto t = static_cast<int>(y);
    const auto r = static_cast<int>(x + width);
    const auto b = static_cast<int>(y + height);
    mask_.XorEllipse(l, t, r, b, screen_);
    Recorded(l, t, r, b);
}

}  // namespace mask
