// A compositor copies an output's pixels as the output holds them, before
// its transform (wl_output's geometry) turns or flips them onto the screen.
#pragma once

#include <cstdint>

#include "backends/mask/Box.h"
#include "backends/overlay/PixelRows.h"

namespace wayland {

// Whether the transform turns by a quarter, so that a copy's sides are the
// other way round.
bool Turned(std::int32_t transform);

// The region of `screen` to ask a copy of, for the pixels of `wanted`.
// Compositors disagree where a region of an output turned by 90 or 270
// degrees lies in its pixels (older wlroots turns it by the transform, newer
// by its inverse): the two places are a half turn apart about the output's
// centre, so on such an output the region asked for is its own half turn.
mask::Box RegionToCopy(const mask::Box& wanted, const mask::Box& screen, std::int32_t transform);

// Where the copy of a screen of width x height holds the screen's pixel
// (x, y).
struct CopiedPixel {
    int X = 0;
    int Y = 0;
};
CopiedPixel InCopy(std::int32_t transform, int width, int height, int x, int y);

// Lays a copy of the output's pixels, `copied`, upright into `upright`,
// which is as wide as `copied` is high when Turned(transform), and of the
// same size otherwise.
void Upright(const overlay::PixelRows& copied, std::int32_t transform, const overlay::PixelRows& upright);

}  // namespace wayland
