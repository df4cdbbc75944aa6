// A reader's answer kept past the call that lends its pixels, for the
// readers' own tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "backends/mask/Box.h"
#include "backends/overlay/Reader.h"

namespace e2e {

struct ReadArrival {
    mask::Box Area;
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;  // row by row, only the bits asked for

    std::uint32_t At(int x, int y) const {
        return Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x)];
    }
};

// The read's pixels, each with only the bits of bits: 0xFFFFFF for the colour
// without what a compositor leaves in the top byte.
inline ReadArrival Kept(const overlay::Read& read, std::uint32_t bits = 0xFFFFFFu) {
    ReadArrival arrival{read.Area, read.Pixels.Width, read.Pixels.Height, {}};
    arrival.Pixels.reserve(static_cast<std::size_t>(read.Pixels.Width) * static_cast<std::size_t>(read.Pixels.Height));
    for (int y = 0; y < read.Pixels.Height; ++y) {
        for (int x = 0; x < read.Pixels.Width; ++x) {
            arrival.Pixels.push_back(read.Pixels.At(x, y) & bits);
        }
    }
    return arrival;
}

}  // namespace e2e
