/*
 * Checks the bounds of platform::Random after Randomize: a range of one or less gives 0, and a
 * larger one gives values from 0 up to but not including the range.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "platform/Random.h"

namespace {

TEST(ClockRandomTest, EmptyOrNegativeRangesGiveZero) {
    platform::Randomize();
    for (int range : {0, -1, -50, INT_MIN}) {
        EXPECT_EQ(platform::Random(range), 0) << range;
    }
    EXPECT_EQ(platform::Random(1), 0);
}

TEST(ClockRandomTest, CoversTheWholeRangeAndNothingElse) {
    platform::Randomize();
    std::set<int> seen;
    // With even draws, one given value stays unseen with a chance of (29/30)^3000, about 1 in
    // 10^44, so a miss points to the generator and not to bad luck.
    for (int i = 0; i < 3000; ++i) {
        const int value = platform::Random(30);
        ASSERT_GE(value, 0);
        ASSERT_LT(value, 30);
        seen.insert(value);
    }
    EXPECT_EQ(seen.size(), 30u);
    const int big = platform::Random(INT_MAX);
    EXPECT_GE(big, 0);
    EXPECT_LT(big, INT_MAX);
}

}  // namespace
