// Where a cast's frames differ from one to the next: how the reader tells
// what changed beneath the disc, as Mutter sends a frame whenever anything
// within the cast's area has changed, the program's own overlay too.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "backends/mask/Box.h"
#include "backends/screencast/FrameCopy.h"

namespace screencast {

// Pixels the program read from a cast, in the frame's own pixels: the
// overlay shows each of them as it is or inverted.
struct ReadPixels {
    mask::Box Source;
    std::vector<std::uint32_t> Pixels;  // Source's, row by row
};

class FrameChanges {
public:
    // How many reads a cast keeps to tell the overlay's pixels by.
    static constexpr std::size_t ReadsKept = 8;

    // The box of the pixels in which frame, stretched over shown (the mask's
    // coordinates), differs from the frame compared before; empty for the
    // first frame. A pixel that shows one read as it was or inverted (the
    // overlay's own change) does not count. Keeps a copy of the frame for
    // the next comparison.
    mask::Box Compare(const Frame& frame, const mask::Box& shown);
    // Notes pixels read from the frame compared last.
    void Read(ReadPixels read);

private:
    bool Own(int x, int y, std::uint32_t pixel) const;

    std::vector<std::uint32_t> seen_;
    int width_ = 0;
    int height_ = 0;
    std::deque<ReadPixels> reads_;
};

}  // namespace screencast
