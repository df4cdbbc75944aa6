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
    const int left = screen.Left + screen.Right - wanted.Right;
    const int top = screen.Top + screen.Bottom - wanted.Bottom;
    return wanted.United({left, top, left + wanted.Width(), top + wanted.Height()});
}

void Upright(const mask::PixelRows& copied, std::int32_t transform, const mask::PixelRows& upright) {
    const int right = upright.Width - 1;
    const int bottom = upright.Height - 1;
    for (int y = 0; y < upright.Height; ++y) {
        for (int x = 0; x < upright.Width; ++x) {
            int fromX = x;
            int fromY = y;
            switch (transform) {
            case WL_OUTPUT_TRANSFORM_90: fromX = y; fromY = right - x; break;
            case WL_OUTPUT_TRANSFORM_180: fromX = right - x; fromY = bottom - y; break;
            case WL_OUTPUT_TRANSFORM_270: fromX = bottom - y; fromY = x; break;
            case WL_OUTPUT_TRANSFORM_FLIPPED: fromX = right - x; break;
            case WL_OUTPUT_TRANSFORM_FLIPPED_90: fromX = y; fromY = x; break;
            case WL_OUTPUT_TRANSFORM_FLIPPED_180: fromY = bottom - y; break;
            case WL_OUTPUT_TRANSFORM_FLIPPED_270: fromX = bottom - y; fromY = right - x; break;
            default: break;
            }
            upright.At(x, y) = copied.At(fromX, fromY);
        }
    }
}

}  // namespace wayland
