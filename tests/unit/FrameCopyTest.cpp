// A box of the screen taken out of a frame of the screen cast, at the
// frame's own scale.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "backends/overlay/ScaledBox.h"
#include "backends/screencast/FrameCopy.h"

namespace {

using mask::Box;

// A frame whose pixel (x, y) is 0xFF000000 | y << 8 | x, in rows padded to
// stride pixels.
struct NumberedFrame {
    std::vector<std::uint32_t> Words;
    // Points into Words, so the frame must outlive every use of the view, and a copied
    // NumberedFrame would still look at the first one's pixels.
    screencast::Frame View;

    // The padding keeps a value no numbered pixel has, so a copy that steps by width instead of
    // stride is caught.
    NumberedFrame(int width, int height, int stride)
        : Words(static_cast<std::size_t>(stride * height), 0xDEADBEEF) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Each coordinate has eight bits to itself, so frames must stay within 256 pixels
                // a side.
                Words[static_cast<std::size_t>(y * stride + x)] = 0xFF000000u | static_cast<std::uint32_t>(y << 8 | x);
            }
        }
        View = {reinterpret_cast<const std::byte*>(Words.data()), width, height,
                static_cast<std::size_t>(stride) * sizeof(std::uint32_t)};
    }
};

TEST(FrameCopy, TakesTheBoxAtTheFramesScaleClippedToWhatItShows) {
    struct Case {
        const char* Name;
        Box Shown;
        int FrameWidth;
        int FrameHeight;
        Box Asked;
        Box Area;         // the answer's box, on the screen
        Box FromFrame;    // the frame's pixels it holds
    };
    // Edges round outwards when the scale is not whole. At 6 / 4 = 1.5, the asked box {1, 1, 2, 3}
    // scales to {1.5, 1.5, 3, 4.5} and becomes {1, 1, 3, 5}.
    const Case cases[] = {
        {"one to one, off the origin", {100, 50, 108, 56}, 8, 6, {102, 51, 105, 54}, {102, 51, 105, 54}, {2, 1, 5, 4}},
        {"scaled by two", {0, 0, 4, 3}, 8, 6, {1, 1, 3, 2}, {1, 1, 3, 2}, {2, 2, 6, 4}},
        {"scaled by one and a half, edges outwards", {0, 0, 4, 4}, 6, 6, {1, 1, 2, 3}, {1, 1, 2, 3}, {1, 1, 3, 5}},
        {"partly beyond the right and top", {0, 0, 8, 6}, 8, 6, {6, -2, 10, 2}, {6, 0, 8, 2}, {6, 0, 8, 2}},
        {"beside the shown area", {0, 0, 8, 6}, 8, 6, {8, 0, 12, 6}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const NumberedFrame frame(c.FrameWidth, c.FrameHeight, c.FrameWidth + 3);
        EXPECT_EQ(overlay::ScaledBox(c.Asked, c.Shown, c.FrameWidth, c.FrameHeight), c.FromFrame);
        std::vector<std::uint32_t> store;
        const screencast::BoxPixels got = screencast::CopyBox(frame.View, c.Shown, c.Asked, store);
        // Any empty box will do where nothing is shown; its coordinates carry no meaning.
        EXPECT_TRUE(got.Area == c.Area || (got.Area.Empty() && c.Area.Empty()));
        // Asserted before the loops, which take their bounds from the answer and would pass
        // unnoticed over a copy that is too small.
        ASSERT_EQ(got.Pixels.Width, c.FromFrame.Width());
        ASSERT_EQ(got.Pixels.Height, c.FromFrame.Height());
        for (int y = 0; y < got.Pixels.Height; ++y) {
            for (int x = 0; x < got.Pixels.Width; ++x) {
                // The pixel's value names its place in the frame. In the case scaled by two, the
                // copy's first pixel must be the frame's (2, 2), which is 0xFF000202.
                const auto expected = 0xFF000000u | static_cast<std::uint32_t>((c.FromFrame.Top + y) << 8 |
                                                                               (c.FromFrame.Left + x));
                ASSERT_EQ(got.Pixels.At(x, y), expected) << x << "," << y;
            }
        }
    }
}

}  // namespace
