// Where a capture's buffer keeps each pixel of what a transformed output shows.
#include <gtest/gtest.h>

#include <wayland-client-protocol.h>

#include <set>
#include <utility>

#include "backends/wayland/BufferTransform.h"

namespace {

TEST(BufferTransform, EveryPixelOfThePictureHasABufferPixelOfItsOwnAndTheCornersGoWhereTheTransformTurnsThem) {
    // The sides differ so that a mapping which forgets to swap them on a quarter turn leaves the
    // buffer's bounds.
    constexpr int width = 4;
    constexpr int height = 2;
    struct Case {
        std::uint32_t Transform;
        wayland::BufferPoint TopLeft;   // where the picture's top left pixel lies
        wayland::BufferPoint TopRight;  // and its top right one
    };
    // With WL_OUTPUT_TRANSFORM_90 the 4 by 2 picture lies in a buffer 2 wide and 4 high. Its top
    // left pixel is at (1, 0) and its top right at (1, 3), so the picture's top row runs down the
    // buffer's right column.
    for (const Case& c : {
             Case{WL_OUTPUT_TRANSFORM_NORMAL, {0, 0}, {3, 0}},
             Case{WL_OUTPUT_TRANSFORM_90, {1, 0}, {1, 3}},
             Case{WL_OUTPUT_TRANSFORM_180, {3, 1}, {0, 1}},
             Case{WL_OUTPUT_TRANSFORM_270, {0, 3}, {0, 0}},
             Case{WL_OUTPUT_TRANSFORM_FLIPPED, {3, 0}, {0, 0}},
             Case{WL_OUTPUT_TRANSFORM_FLIPPED_90, {0, 0}, {0, 3}},
             Case{WL_OUTPUT_TRANSFORM_FLIPPED_180, {0, 1}, {3, 1}},
             Case{WL_OUTPUT_TRANSFORM_FLIPPED_270, {1, 3}, {1, 0}},
         }) {
        SCOPED_TRACE("transform " + std::to_string(c.Transform));
        const bool quarter = wayland::TurnsQuarter(c.Transform);
        const int bufferWidth = quarter ? height : width;
        const int bufferHeight = quarter ? width : height;
        std::set<std::pair<int, int>> taken;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const wayland::BufferPoint at = wayland::InBuffer(c.Transform, width, height, x, y);
                ASSERT_TRUE(at.X >= 0 && at.X < bufferWidth && at.Y >= 0 && at.Y < bufferHeight) << x << "," << y;
                taken.insert({at.X, at.Y});
            }
        }
        // The set swallows duplicates, so 8 entries mean that no two pixels share a place. As the
        // buffer has just 8 places, all of them are taken.
        EXPECT_EQ(taken.size(), static_cast<std::size_t>(width * height));
        // A one-to-one mapping could still be that of another transform. The two corners settle
        // which it is, since no two of the eight cases have the same pair.
        EXPECT_EQ(wayland::InBuffer(c.Transform, width, height, 0, 0), c.TopLeft);
        EXPECT_EQ(wayland::InBuffer(c.Transform, width, height, width - 1, 0), c.TopRight);
    }
}

}  // namespace
