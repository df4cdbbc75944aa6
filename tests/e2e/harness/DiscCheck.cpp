/*
 * Judges whether two shots of the same area differ by one inverted disc. CompareForDisc reduces
 * the pair to pixel counts and a bounding box, from which IsOneDisc gives a verdict and DiscCentre
 * a position. Outside evens out a region beforehand, and DiscArea works out a rectangle that can
 * serve as IsOneDisc's limit.
 */
#include "harness/DiscCheck.h"

#include <algorithm>
#include <climits>
#include <stdexcept>

#include "harness/ProgramUnderTest.h"

namespace e2e {

DiscView CompareForDisc(const Image& before, const Image& after, int tolerance) {
    if (before.Area != after.Area) {
        throw std::invalid_argument("comparing shots of different areas");
    }
    DiscView view;
    // The box starts inside out, so the first changed pixel sets all four sides. Right and bottom
    // are exclusive: a lone change at column 5, row 7 gives 5, 7, 6, 8.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    const int width = before.Area.Width();
    for (std::size_t index = 0; index < before.Pixels.size(); ++index) {
        const std::uint32_t old = before.Pixels[index];
        const std::uint32_t now = after.Pixels[index];
        if (Near(old, now, tolerance)) {
            continue;
        }
        ++view.Changed;
        if (!Near(now, old ^ 0xFFFFFFu, tolerance)) {
            ++view.NotInverted;
        }
        // Pixels are stored row by row from the area's corner: with width 100, left 10 and top 20,
        // index 205 is column 15, row 22.
        const int column = before.Area.Left + static_cast<int>(index % static_cast<std::size_t>(width));
        const int row = before.Area.Top + static_cast<int>(index / static_cast<std::size_t>(width));
        left = std::min(left, column);
        right = std::max(right, column + 1);
        top = std::min(top, row);
        bottom = std::max(bottom, row + 1);
    }
    if (view.Changed > 0) {
        view.Box = {left, top, right, bottom};
    }
    // Only a tolerance can make a pixel pass for its own inverse: at 3, that takes channels
    // between 126 and 129, since 126 inverts to 129. At 0 there are none, as no channel value
    // equals its inverse.
    if (tolerance > 0) {
        for (int row = view.Box.Top; row < view.Box.Bottom; ++row) {
            for (int column = view.Box.Left; column < view.Box.Right; ++column) {
                const std::uint32_t old = before.At({column, row});
                if (Near(old, after.At({column, row}), tolerance) && Near(old, old ^ 0xFFFFFFu, tolerance)) {
                    ++view.Ambiguous;
                }
            }
        }
    }
    return view;
}

Image Outside(const Image& before, Image after, const Rect& area) {
    if (before.Area != after.Area) {
        throw std::invalid_argument("comparing shots of different areas");
    }
    // Clipping to the shot keeps the index below within Pixels.
    const Rect within = area.Intersection(before.Area);
    for (int row = within.Top; row < within.Bottom; ++row) {
        for (int column = within.Left; column < within.Right; ++column) {
            const auto index = static_cast<std::size_t>(row - before.Area.Top) *
                                   static_cast<std::size_t>(before.Area.Width()) +
                               static_cast<std::size_t>(column - before.Area.Left);
            after.Pixels[index] = before.Pixels[index];
        }
    }
    return after;
}

::testing::AssertionResult IsOneDisc(const DiscView& view, const Rect& within) {
    if (view.Blank()) {
        return ::testing::AssertionFailure() << "no pixel changed";
    }
    if (view.NotInverted > 0) {
        return ::testing::AssertionFailure() << view.NotInverted << " of " << view.Changed
                                             << " changed pixels are not the old colour XOR white, in " << view.Box;
    }
    if (view.Box.Width() > DiscSide || view.Box.Height() > DiscSide) {
        return ::testing::AssertionFailure() << "the changed pixels span " << view.Box << ", more than one disc";
    }
    if (!within.Contains(view.Box)) {
        return ::testing::AssertionFailure() << "the disc " << view.Box << " is not inside " << within;
    }
    const int unclipped = TheProgramUnderTest().DiscPixels;
    // Ambiguous pixels may belong to the disc without showing as changed, so the expected count
    // has to lie between Changed and Changed + Ambiguous. With 2800 expected, 2790 changed and 10
    // ambiguous pass, but 2790 and 5 do not. Only a full-size box is held to this, since a clipped
    // disc covers fewer pixels.
    const bool counted = view.Changed <= unclipped && unclipped <= view.Changed + view.Ambiguous;
    if (view.Box.Width() == DiscSide && view.Box.Height() == DiscSide && !counted) {
        return ::testing::AssertionFailure() << "an unclipped disc inverts " << unclipped << " pixels, this one "
                                             << view.Changed;
    }
    return ::testing::AssertionSuccess();
}

// Widens the range of centres by the radius on each side. For a 1920 wide monitor and insets of
// 31, centres run from 31 to 1889 and the area from 1 to 1919.
Rect DiscArea(const Rect& monitor, int lowInset, int highInset) {
    const int radius = DiscSide / 2;
    const int lowX = monitor.Left + lowInset;
    const int highX = std::max(lowX, monitor.Right - highInset);
    const int lowY = monitor.Top + lowInset;
    const int highY = std::max(lowY, monitor.Bottom - highInset);
    return Rect{lowX - radius, lowY - radius, highX + radius, highY + radius}.Intersection(monitor);
}

Rect TickArea(const Rect& monitor) {
    return DiscArea(monitor, 31, 31);
}

// Centres this near the edge let the disc overhang: at 1920 wide the span is -5 to 1924 before
// clipping, so it ends up as 0 to 1920.
Rect LaunchArea(const Rect& monitor) {
    return DiscArea(monitor, 25, 26);
}

// A clipped box has lost part of a side, so its middle would not be the disc's centre.
std::optional<Point> DiscCentre(const DiscView& view) {
    if (view.Box.Width() != DiscSide || view.Box.Height() != DiscSide) {
        return std::nullopt;
    }
    return Point{view.Box.Left + DiscSide / 2, view.Box.Top + DiscSide / 2};
}

}  // namespace e2e
