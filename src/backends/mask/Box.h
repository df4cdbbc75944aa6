// A rectangle of pixels, in whatever coordinates its user counts in: the
// mask's, a screen's, a buffer's.
#pragma once

#include <algorithm>

namespace mask {

// The pixels [Left, Right) x [Top, Bottom).
struct Box {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    bool Empty() const { return Right <= Left || Bottom <= Top; }
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    // The smallest box around both; an empty box adds nothing. Both are
    // asked for each pixel in the overlays' loops, hence inline.
    Box United(const Box& other) const {
        if (Empty()) {
            return other;
        }
        if (other.Empty()) {
            return *this;
        }
        return {std::min(Left, other.Left), std::min(Top, other.Top), std::max(Right, other.Right),
                std::max(Bottom, other.Bottom)};
    }
    Box Intersected(const Box& other) const {
        const Box both{std::max(Left, other.Left), std::max(Top, other.Top), std::min(Right, other.Right),
                       std::min(Bottom, other.Bottom)};
        return both.Empty() ? Box{} : both;
    }

    friend bool operator==(const Box&, const Box&) = default;
};

}  // namespace mask
