// From a frame of the screen cast to the pixels of a box of the screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "backends/mask/InversionMask.h"
#include "backends/mask/PixelRows.h"

namespace screencast {

// One frame in memory: rows of Stride bytes, four bytes a pixel.
struct Frame {
    const std::byte* Data = nullptr;
    int Width = 0;
    int Height = 0;
    std::size_t Stride = 0;
};

// The frame's pixels that show box, for a frame that shows the area shown
// (the mask's coordinates) stretched over its whole size: a monitor scaled
// by 2 gives twice as many pixels along each side. A box partly outside shown
// keeps the part inside; the edges are rounded outwards.
mask::Box FrameBox(const mask::Box& box, const mask::Box& shown, int frameWidth, int frameHeight);

// The part of box inside shown (the answer's area) and its pixels, copied
// from the frame into store, which they then point into.
struct BoxPixels {
    mask::Box Area;
    mask::PixelRows Pixels;
};
BoxPixels CopyBox(const Frame& frame, const mask::Box& shown, const mask::Box& box, std::vector<std::uint32_t>& store);

}  // namespace screencast
