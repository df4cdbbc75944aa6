// A compositor copies an output's pixels as the output holds them, before
// its transform (wl_output's geometry) turns or flips them onto the screen.
#pragma once

#include <cstdint>

#include "backends/mask/PixelRows.h"

namespace wayland {

// Whether the transform turns by a quarter, so that a copy's sides are the
// other way round.
bool Turned(std::int32_t transform);

// Lays a copy of the output's pixels, `copied`, upright into `upright`,
// which is as wide as `copied` is high when Turned(transform), and of the
// same size otherwise.
void Upright(const mask::PixelRows& copied, std::int32_t transform, const mask::PixelRows& upright);

}  // namespace wayland
