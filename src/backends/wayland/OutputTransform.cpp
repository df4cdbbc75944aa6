/*
 * Works out which region to ask for and where each upright pixel lies in the copy that comes back.
 * Upright walks the destination and asks InCopy for the source of each pixel, so a quarter turn
 * needs no case of its own there.
 */
#include "backends/wayland/OutputTransform.h"

#include <wayland-client-protocol.h>

namespace wayland {

bool Turned(std::int32_t transform) {
    return transform == WL_OUTPUT_TRANSFORM_90 || transform == WL_OUTPUT_TRANSFORM_270 ||
           transform == WL_OUTPUT_TRANSFORM_FLIPPED_90 || transform == WL_OUTPUT_TRANSFORM_FLIPPED_270;
}

mask::Box RegionToCopy(const mask::Box& wanted, const mask::Box& screen, std::int32_t transform) {
    if (transform != WL_OUTPUT_TRANSFORM_90 && transform != WL_OUTPUT_TRANSFORM_270) {
        return wanted;
    }
    // The half turn about the screen's centre: on a screen from 0 to 1920, a region from 100 to
    // 200 turns into 1720 to 1820, and the union asked for is 100 to 1820.
    const int left = screen.Left + screen.Right - wanted.Right;
    const int top = screen.Top + screen.Bottom - wanted.Bottom;
    return wanted.United({left, top, left + wanted.Width(), top + wanted.Height()});
}

// width and height are the upright screen's, not the copy's. With a transform of 90 and a 4 x 3
// screen, pixel (0, 0) is at (0, 3), the bottom left of a copy 3 wide and 4 high.
CopiedPixel InCopy(std::int32_t transform, int width, int height, int x, int y) {
    const int right = width - 1;
    const int bottom = height - 1;
    switch (transform) {
    case WL_OUTPUT_TRANSFORM_90: return {y, right - x};
    case WL_OUTPUT_TRANSFORM_180: return {right - x, bottom - y};
    case WL_OUTPUT_TRANSFORM_270: return {bottom - y, x};
    case WL_OUTPUT_TRANSFORM_FLIPPED: return {right - x, y};
    case WL_OUTPUT_TRANSFORM_FLIPPED_90: return {y, x};
    case WL_OUTPUT_TRANSFORM_FLIPPED_180: return {x, bottom - y};
    case WL_OUTPUT_TRANSFORM_FLIPPED_270: return {bottom - y, right - x};
    default: return {x, y};
    }
}

void Upright(const overlay::PixelRows& copied, std::int32_t transform, const overlay::PixelRows& upright) {
    for (int y = 0; y < upright.Height; ++y) {
        for (int x = 0; x < upright.Width; ++x) {
            const CopiedPixel from = InCopy(transform, upright.Width, upright.Height, x, y);
            upright.At(x, y) = copied.At(from.X, from.Y);
        }
    }
}

}  // namespace wayland
