// Where one frame of a cast differs from the one before: in the mask's
// pixels, at the frame's own scale, leaving out the overlay's own pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "backends/screencast/FrameChanges.h"

namespace {

using mask::Box;

constexpr std::uint32_t Background = 0x123456;

struct Case {
    const char* name;
    Box shown;     // the area the frames stretch over
    int scale;     // the frame's pixels along each side of one of the mask's
    int x, y;      // the frame's pixel that changes
    std::uint32_t to;
    // A read of the frame's pixels [2, 10) x [2, 10) before the change.
    bool read;
    Box expected;
};

TEST(FrameChanges, TellsWhereAFrameDiffersFromTheOneBeforeInTheMasksPixelsButNotTheOverlaysOwn) {
    const Case cases[] = {
        {"one pixel", {100, 50, 120, 70}, 1, 5, 7, 0x00FF00, false, {105, 57, 106, 58}},
        {"only the fourth byte", {100, 50, 120, 70}, 1, 5, 7, 0xAA000000 | Background, false, {}},
        {"the read pixel inverted: the disc shown", {100, 50, 120, 70}, 1, 5, 7, Background ^ 0xFFFFFF, true, {}},
        {"a level off it: dithered", {100, 50, 120, 70}, 1, 5, 7, (Background ^ 0xFFFFFF) + 1, true, {}},
        {"another colour where it was read", {100, 50, 120, 70}, 1, 5, 7, 0x00FF00, true, {105, 57, 106, 58}},
        {"the inverse beside the read", {100, 50, 120, 70}, 1, 12, 7, Background ^ 0xFFFFFF, true,
         {112, 57, 113, 58}},
        {"at twice the mask's pixels", {10, 10, 30, 30}, 2, 5, 7, 0x00FF00, false, {12, 13, 13, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int width = c.shown.Width() * c.scale;
        const int height = c.shown.Height() * c.scale;
        // Rows padded by three pixels, as a stream may send them.
        const int stride = width + 3;
        std::vector<std::uint32_t> words(static_cast<std::size_t>(stride * height), Background);
        const screencast::Frame frame{reinterpret_cast<const std::byte*>(words.data()), width, height,
                                      static_cast<std::size_t>(stride) * sizeof(std::uint32_t)};
        screencast::FrameChanges changes;
        EXPECT_TRUE(changes.Compare(frame, c.shown).Empty()) << "the first frame";
        if (c.read) {
            changes.Read({{2, 2, 10, 10}, std::vector<std::uint32_t>(64, Background)});
        }
        words[static_cast<std::size_t>(c.y * stride + c.x)] = c.to;
        EXPECT_EQ(changes.Compare(frame, c.shown), c.expected);
        EXPECT_TRUE(changes.Compare(frame, c.shown).Empty()) << "a frame like the one before";
    }
}

TEST(FrameChanges, AFrameOfAnotherSizeStartsAfreshAndForgetsTheReads) {
    std::vector<std::uint32_t> small(16 * 16, 0);
    std::vector<std::uint32_t> large(32 * 32, 0);
    const Box shown{0, 0, 16, 16};
    screencast::FrameChanges changes;
    changes.Compare({reinterpret_cast<const std::byte*>(small.data()), 16, 16, 16 * 4}, shown);
    changes.Read({{0, 0, 4, 4}, std::vector<std::uint32_t>(16, 0)});
    const screencast::Frame frame{reinterpret_cast<const std::byte*>(large.data()), 32, 32, 32 * 4};
    EXPECT_TRUE(changes.Compare(frame, shown).Empty());
    large[0] = 0xFFFFFF;
    EXPECT_EQ(changes.Compare(frame, shown), (Box{0, 0, 1, 1})) << "a read of the other size taken for this one's";
}

}  // namespace
