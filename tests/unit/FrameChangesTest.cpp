// Where one frame of a cast differs from the one before: in the mask's
// pixels, at the frame's own scale, leaving out what the overlay changed.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "backends/screencast/FrameChanges.h"

namespace {

using mask::Box;

struct Case {
    const char* name;
    Box shown;       // the area the frames stretch over
    int scale;       // the frame's pixels along each side of one of the mask's
    int x, y;        // the frame's pixel that changes
    std::uint32_t to;
    std::vector<Box> ignored;
    Box expected;
};

TEST(FrameChanges, TellsWhereAFrameDiffersFromTheOneBeforeInTheMasksPixels) {
    const Case cases[] = {
        {"one pixel", {100, 50, 120, 70}, 1, 5, 7, 0x00FF00, {}, {105, 57, 106, 58}},
        {"only the fourth byte", {100, 50, 120, 70}, 1, 5, 7, 0xAA000000, {}, {}},
        {"within what the overlay changed", {100, 50, 120, 70}, 1, 5, 7, 0x00FF00, {{104, 56, 108, 60}}, {}},
        {"beside what the overlay changed", {100, 50, 120, 70}, 1, 5, 7, 0x00FF00, {{106, 56, 108, 60}},
         {105, 57, 106, 58}},
        {"at twice the mask's pixels", {10, 10, 30, 30}, 2, 5, 7, 0x00FF00, {}, {12, 13, 13, 14}},
        {"left out at twice the mask's pixels", {10, 10, 30, 30}, 2, 5, 7, 0x00FF00, {{12, 13, 13, 14}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int width = c.shown.Width() * c.scale;
        const int height = c.shown.Height() * c.scale;
        // Rows padded by three pixels, as a stream may send them.
        const int stride = width + 3;
        std::vector<std::uint32_t> words(static_cast<std::size_t>(stride * height), 0x123456);
        const screencast::Frame frame{reinterpret_cast<const std::byte*>(words.data()), width, height,
                                      static_cast<std::size_t>(stride) * sizeof(std::uint32_t)};
        screencast::FrameChanges changes;
        EXPECT_TRUE(changes.Compare(frame, c.shown, c.ignored).Empty()) << "the first frame";
        words[static_cast<std::size_t>(c.y * stride + c.x)] ^= c.to;
        EXPECT_EQ(changes.Compare(frame, c.shown, c.ignored), c.expected);
        EXPECT_TRUE(changes.Compare(frame, c.shown, c.ignored).Empty()) << "a frame like the one before";
    }
}

TEST(FrameChanges, AFrameOfAnotherSizeStartsAfresh) {
    std::vector<std::uint32_t> small(16 * 16, 0);
    std::vector<std::uint32_t> large(32 * 32, 0xFFFFFF);
    screencast::FrameChanges changes;
    const Box shown{0, 0, 16, 16};
    changes.Compare({reinterpret_cast<const std::byte*>(small.data()), 16, 16, 16 * 4}, shown, {});
    EXPECT_TRUE(changes.Compare({reinterpret_cast<const std::byte*>(large.data()), 32, 32, 32 * 4}, shown, {}).Empty());
}

}  // namespace
