#include "backends/screencast/FrameChanges.h"

#include <algorithm>
#include <cstring>

#include "backends/overlay/ScaledBox.h"

namespace screencast {

mask::Box FrameChanges::Compare(const Frame& frame, const mask::Box& shown, const std::vector<mask::Box>& ignored) {
    const bool comparable = frame.Width == width_ && frame.Height == height_;
    width_ = frame.Width;
    height_ = frame.Height;
    const auto width = static_cast<std::size_t>(frame.Width);
    seen_.resize(width * static_cast<std::size_t>(frame.Height));
    std::vector<mask::Box> left;
    for (const mask::Box& box : ignored) {
        left.push_back(overlay::ScaledBox(box, shown, frame.Width, frame.Height));
    }
    mask::Box changed;
    for (int y = 0; y < frame.Height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(frame.Data + static_cast<std::size_t>(y) * frame.Stride);
        std::uint32_t* kept = seen_.data() + static_cast<std::size_t>(y) * width;
        if (comparable && std::memcmp(row, kept, width * sizeof(std::uint32_t)) != 0) {
            for (int x = 0; x < frame.Width; ++x) {
                // Only the colour counts; the fourth byte may be anything.
                if (((row[x] ^ kept[x]) & 0xFFFFFF) == 0) {
                    continue;
                }
                const bool own = std::any_of(left.begin(), left.end(), [&](const mask::Box& box) {
                    return x >= box.Left && x < box.Right && y >= box.Top && y < box.Bottom;
                });
                if (!own) {
                    changed = changed.United({x, y, x + 1, y + 1});
                }
            }
        }
        std::memcpy(kept, row, width * sizeof(std::uint32_t));
    }
    if (changed.Empty()) {
        return {};
    }
    // Back to the mask's pixels, rounded outwards.
    const auto across = [](int pixel, int pixels, int length, bool up) {
        const long scaled = static_cast<long>(pixel) * length;
        return static_cast<int>(up ? (scaled + pixels - 1) / pixels : scaled / pixels);
    };
    return {shown.Left + across(changed.Left, frame.Width, shown.Width(), false),
            shown.Top + across(changed.Top, frame.Height, shown.Height(), false),
            shown.Left + across(changed.Right, frame.Width, shown.Width(), true),
            shown.Top + across(changed.Bottom, frame.Height, shown.Height(), true)};
}

}  // namespace screencast
