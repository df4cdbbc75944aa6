// Where a cast's frames differ from one to the next: how the reader tells
// what changed beneath the disc, as Mutter sends a frame whenever anything
// within the cast's area has changed, the program's own overlay too.
#pragma once

#include <cstdint>
#include <vector>

#include "backends/mask/Box.h"
#include "backends/screencast/FrameCopy.h"

namespace screencast {

class FrameChanges {
public:
    // The box of the pixels in which frame, stretched over shown (the mask's
    // coordinates), differs from the frame compared before, leaving out the
    // pixels within any of ignored; empty for the first frame. Keeps a copy
    // of the frame for the next comparison.
    mask::Box Compare(const Frame& frame, const mask::Box& shown, const std::vector<mask::Box>& ignored);

private:
    std::vector<std::uint32_t> seen_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace screencast
