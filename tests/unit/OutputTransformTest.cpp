// A copy of a turned or flipped output's pixels, laid upright; the region
// asked for on an output turned by a quarter.
#include <gtest/gtest.h>

#include <wayland-client-protocol.h>

#include <string>
#include <vector>

#include "backends/wayland/OutputTransform.h"

namespace {

// Pixels as letters, one string a row.
std::vector<std::uint32_t> Words(const std::vector<std::string>& rows) {
    std::vector<std::uint32_t> words;
    for (const std::string& row : rows) {
        words.insert(words.end(), row.begin(), row.end());
    }
    return words;
}

}  // namespace

TEST(OutputTransform, EachOfTheEightLaysTheOutputsCopyUpright) {
    // The screen shows "abc" over "def"; each row is the copy the compositor
    // hands out, in the output's own orientation (a quarter turn against
    // the clock for 90, the flips about the vertical axis first).
    struct Case {
        std::int32_t Transform;
        const char* Name;
        std::vector<std::string> Copied;
    };
    const std::vector<Case> cases{
        {WL_OUTPUT_TRANSFORM_NORMAL, "normal", {"abc", "def"}},
        {WL_OUTPUT_TRANSFORM_90, "90", {"cf", "be", "ad"}},
        {WL_OUTPUT_TRANSFORM_180, "180", {"fed", "cba"}},
        {WL_OUTPUT_TRANSFORM_270, "270", {"da", "eb", "fc"}},
        {WL_OUTPUT_TRANSFORM_FLIPPED, "flipped", {"cba", "fed"}},
        {WL_OUTPUT_TRANSFORM_FLIPPED_90, "flipped-90", {"ad", "be", "cf"}},
        {WL_OUTPUT_TRANSFORM_FLIPPED_180, "flipped-180", {"def", "abc"}},
        {WL_OUTPUT_TRANSFORM_FLIPPED_270, "flipped-270", {"fc", "eb", "da"}},
    };
    const std::vector<std::uint32_t> screen = Words({"abc", "def"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::uint32_t> copied = Words(c.Copied);
        const int width = static_cast<int>(c.Copied.front().size());
        const int height = static_cast<int>(c.Copied.size());
        EXPECT_EQ(wayland::Turned(c.Transform), width == 2);
        std::vector<std::uint32_t> upright(6);
        wayland::Upright({copied.data(), width, height, static_cast<std::size_t>(width)}, c.Transform,
                         {upright.data(), 3, 2, 3});
        EXPECT_EQ(upright, screen);
    }
}

TEST(OutputTransform, OnAQuarterTurnTheRegionAskedForCoversItsHalfTurnToo) {
    const mask::Box screen{100, 0, 500, 300};
    const mask::Box wanted{110, 20, 206, 116};
    // Half a turn about the screen's centre (300, 150): [394, 490) x [184, 280).
    const mask::Box both{110, 20, 490, 280};
    for (const std::int32_t transform : {WL_OUTPUT_TRANSFORM_NORMAL, WL_OUTPUT_TRANSFORM_180, WL_OUTPUT_TRANSFORM_FLIPPED,
                                         WL_OUTPUT_TRANSFORM_FLIPPED_90, WL_OUTPUT_TRANSFORM_FLIPPED_180,
                                         WL_OUTPUT_TRANSFORM_FLIPPED_270}) {
        EXPECT_EQ(wayland::RegionToCopy(wanted, screen, transform), wanted) << "transform " << transform;
    }
    for (const std::int32_t transform : {WL_OUTPUT_TRANSFORM_90, WL_OUTPUT_TRANSFORM_270}) {
        EXPECT_EQ(wayland::RegionToCopy(wanted, screen, transform), both) << "transform " << transform;
    }
}
