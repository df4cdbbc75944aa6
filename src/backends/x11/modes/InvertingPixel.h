#pragma once

#include <X11/Xlib.h>

namespace x11 {

// The pixel value whose exclusive-or inverts a colour on this visual: every
// bit of its colour masks, or every plane where the pixel is an index into a
// colour map (PseudoColor, StaticColor, GrayScale, StaticGray), whose visuals
// have no colour masks.
unsigned long InvertingPixel(const Visual* visual, int depth);

}  // namespace x11
