// A view of 32-bit pixels laid out in rows, as screens hand them out and as
// the overlays' buffers take them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace overlay {

// Pixels as 32-bit words (wl_shm's and X's 24- and 32-bit formats: 0xAARRGGBB
// or 0xXXRRGGBB), rows of Stride words, the first row on top unless BottomUp.
struct PixelRows {
    std::uint32_t* Pixels = nullptr;
    int Width = 0;
    int Height = 0;
    std::size_t Stride = 0;
    bool BottomUp = false;

    std::uint32_t& At(int x, int y) const {
        const int row = BottomUp ? Height - 1 - y : y;
        return Pixels[static_cast<std::size_t>(row) * Stride + static_cast<std::size_t>(x)];
    }
};

}  // namespace overlay
