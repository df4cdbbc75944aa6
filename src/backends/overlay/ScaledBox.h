// Where a box of the mask lies in a picture of the screen at the screen's
// own size, which may hold more pixels along each side than the mask.
#pragma once

#include "backends/mask/Box.h"

namespace overlay {

// The pixels that show box in a picture width by height pixels large that
// shows the area shown (the mask's coordinates) stretched over its whole
// size: a monitor scaled by 2 gives twice as many pixels along each side. A
// box partly outside shown keeps the part inside; the edges are rounded
// outwards.
mask::Box ScaledBox(const mask::Box& box, const mask::Box& shown, int width, int height);

}  // namespace overlay
