#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "harness/Geometry.h"
#include "harness/Screenshot.h"

namespace e2e {

// What changed between two shots of the same area.
struct DiscView {
    int Changed = 0;      // pixels that differ
    int NotInverted = 0;  // of those, the ones that are not old ^ 0xFFFFFF
    // Unchanged pixels within Box that lie within the tolerance of their
    // own inverse: a disc there cannot be told from none.
    int Ambiguous = 0;
    Rect Box;             // smallest rectangle around the changed pixels

    bool Blank() const { return Changed == 0; }
};

// A pixel counts as changed, and a changed one as inverted, when each of its
// colour channels is within `tolerance` levels of the old one, or of its
// inverse: for compositors that dither what they paint.
DiscView CompareForDisc(const Image& before, const Image& after, int tolerance = 0);

// after, with the pixels within area as they are in before: for a shot
// judged without a part of the screen that changes for reasons of its own.
Image Outside(const Image& before, Image after, const Rect& area);

// The disc's side; an unclipped disc fills its square's inscribed circle.
constexpr int DiscSide = 60;

// One disc of inverted pixels: every changed pixel is the old one XOR white,
// all of them within one 60 x 60 box inside `within`. An unclipped disc must
// also cover exactly the pixels the program under test's disc covers, so an
// outline, a filled square or a disc of another size fails.
::testing::AssertionResult IsOneDisc(const DiscView& view, const Rect& within);

// The squares a disc may cover when its centre lies in the given ranges (the
// centres' ranges clamp up to the low bound when the screen is too small).
Rect DiscArea(const Rect& monitor, int lowInset, int highInset);
// After a tick each centre coordinate lies in 31 .. extent - 31.
Rect TickArea(const Rect& monitor);
// A launch puts each centre coordinate in 25 .. extent - 26, clipped to the screen.
Rect LaunchArea(const Rect& monitor);

// The disc's centre, from a box of a disc that is not clipped.
std::optional<Point> DiscCentre(const DiscView& view);

}  // namespace e2e
