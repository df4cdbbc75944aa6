// From a frame of the screen cast to the pixels of a box of the screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "backends/mask/Box.h"
#include "backends/overlay/PixelRows.h"

namespace screencast {

// One frame in memory: rows of Stride bytes, four bytes a pixel.
struct Frame {
    const std::byte* Data = nullptr;
    int Width = 0;
    int Height = 0;
    std::size_t Stride = 0;
};

// The part of box inside shown (the answer's area) and its pixels, copied
// from the frame into store, which they then point into.
struct BoxPixels {
    mask::Box Area;
    overlay::PixelRows Pixels;
};
BoxPixels CopyBox(const Frame& frame, const mask::Box& shown, const mask::Box& box, std::vector<std::uint32_t>& store);

}  // namespace screencast
