#include "backends/overlay/ScaledBox.h"

#include <cstdint>

namespace overlay {
namespace {

// The picture's pixel in which the mask's coordinate `at` falls, counted
// from the shown area's edge `from` over `extent` of the mask's pixels and
// `pixels` of the picture's; rounded down, or up for an edge that ends a box.
int PicturePixel(int at, int from, int extent, int pixels, bool up) {
    const std::int64_t scaled = static_cast<std::int64_t>(at - from) * pixels;
    return static_cast<int>(up ? (scaled + extent - 1) / extent : scaled / extent);
}

}  // namespace

mask::Box ScaledBox(const mask::Box& box, const mask::Box& shown, int width, int height) {
    const mask::Box inside = box.Intersected(shown);
    if (inside.Empty() || shown.Empty()) {
        return {};
    }
    return {PicturePixel(inside.Left, shown.Left, shown.Width(), width, false),
            PicturePixel(inside.Top, shown.Top, shown.Height(), height, false),
            PicturePixel(inside.Right, shown.Left, shown.Width(), width, true),
            PicturePixel(inside.Bottom, shown.Top, shown.Height(), height, true)};
}

}  // namespace overlay
