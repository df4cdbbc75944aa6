#include "backends/screencast/FrameChanges.h"

#include <cstring>
#include <utility>

namespace screencast {
namespace {

// Mutter dithers its own background anew at each paint: a level along each
// channel counts as the same colour.
bool Alike(std::uint32_t a, std::uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int difference = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (difference > 1 || difference < -1) {
            return false;
        }
    }
    return true;
}

}  // namespace

void FrameChanges::Read(ReadPixels read) {
    reads_.push_back(std::move(read));
    if (reads_.size() > ReadsKept) {
        reads_.pop_front();
    }
}

bool FrameChanges::Own(int x, int y, std::uint32_t pixel) const {
    for (const ReadPixels& read : reads_) {
        const mask::Box& source = read.Source;
        if (x < source.Left || x >= source.Right || y < source.Top || y >= source.Bottom) {
            continue;
        }
        const std::uint32_t was =
            read.Pixels[static_cast<std::size_t>(y - source.Top) * static_cast<std::size_t>(source.Width()) +
                        static_cast<std::size_t>(x - source.Left)];
        if (Alike(pixel, was) || Alike(pixel, was ^ 0xFFFFFF)) {
            return true;
        }
    }
    return false;
}

mask::Box FrameChanges::Compare(const Frame& frame, const mask::Box& shown) {
    const bool comparable = frame.Width == width_ && frame.Height == height_;
    if (!comparable) {
        reads_.clear();
    }
    width_ = frame.Width;
    height_ = frame.Height;
    const auto width = static_cast<std::size_t>(frame.Width);
    seen_.resize(width * static_cast<std::size_t>(frame.Height));
    mask::Box changed;
    for (int y = 0; y < frame.Height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(frame.Data + static_cast<std::size_t>(y) * frame.Stride);
        std::uint32_t* kept = seen_.data() + static_cast<std::size_t>(y) * width;
        if (comparable && std::memcmp(row, kept, width * sizeof(std::uint32_t)) != 0) {
            for (int x = 0; x < frame.Width; ++x) {
                // Only the colour counts; the fourth byte may be anything.
                if (((row[x] ^ kept[x]) & 0xFFFFFF) != 0 && !Own(x, y, row[x])) {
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
