/*
 * Maps a picture's pixel to its place in a buffer the output's transform has turned or mirrored;
 * unknown transforms leave it unchanged.
 */
#include "backends/wayland/BufferTransform.h"

#include <wayland-client-protocol.h>

namespace wayland {

bool TurnsQuarter(std::uint32_t transform) {
    // The quarter turns are 1, 3, 5 and 7, so the lowest bit tells them.
    return (transform & WL_OUTPUT_TRANSFORM_90) != 0;
}

BufferPoint InBuffer(std::uint32_t transform, int width, int height, int x, int y) {
    switch (transform) {
    case WL_OUTPUT_TRANSFORM_90:
        return {height - 1 - y, x};
    case WL_OUTPUT_TRANSFORM_180:
        return {width - 1 - x, height - 1 - y};
    case WL_OUTPUT_TRANSFORM_270:
        return {y, width - 1 - x};
    case WL_OUTPUT_TRANSFORM_FLIPPED:
        return {width - 1 - x, y};
    case WL_OUTPUT_TRANSFORM_FLIPPED_90:
        return {y, x};
    case WL_OUTPUT_TRANSFORM_FLIPPED_180:
        return {x, height - 1 - y};
    case WL_OUTPUT_TRANSFORM_FLIPPED_270:
        return {height - 1 - y, width - 1 - x};
    default:
        return {x, y};
    }
}

}  // namespace wayland
