// The GDI drawing layer on a bitmap: the calls the screen gets, on pixels the
// test can read.
#include <gtest/gtest.h>

#include "GdiBitmap.h"
#include "backends/win32/GdiContext.h"

namespace {

using platform::TBrush;
using platform::TPen;

constexpr int Side = 100;

// bitmap_ is declared before context_, so its device context exists when context_ is built and
// outlives it.
class GdiContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bitmap_.Valid());
        bitmap_.Pattern();
    }
    GdiBitmap bitmap_{Side, Side};
    win32::GdiContext context_{nullptr, bitmap_.Dc()};
};

TEST_F(GdiContextTest, AnXorDiscInvertsItsSquareOnlyAndASecondOneRestoresEveryPixel) {
    const auto before = bitmap_.Pixels();
    TPen pen;
    pen.Mode = platform::TPenMode::pmXor;
    context_.SelectTools(pen, TBrush{});
    context_.Ellipse(20, 30, 80, 90);

    int inverted = 0;
    for (int y = 0; y < Side; ++y) {
        for (int x = 0; x < Side; ++x) {
            const std::uint32_t old = before[y * Side + x];
            const std::uint32_t now = bitmap_.At(x, y);
            // XOR with the default black pen changes nothing, so the outline is skipped here along
            // with the pixels outside the disc. The white brush flips every bit.
            if (now == old) {
                continue;
            }
            ASSERT_EQ(now, old ^ 0xFFFFFFu) << x << "," << y;
            ASSERT_TRUE(x >= 20 && x < 80 && y >= 30 && y < 90) << x << "," << y;
            ++inverted;
        }
    }
    // The disc's area, pi * 30 * 30, less what the one-pixel outline keeps.
    EXPECT_GT(inverted, 2500);
    // The area is about 2827 and the outline takes somewhat under 200 of it, which leaves roughly
    // 2640, well inside both limits.
    EXPECT_LT(inverted, 2900);
    EXPECT_EQ(bitmap_.At(50, 60), before[60 * Side + 50] ^ 0xFFFFFFu);

    context_.Ellipse(20, 30, 80, 90);
    EXPECT_EQ(bitmap_.Pixels(), before);
}

TEST_F(GdiContextTest, CopyModeFillsWithTheBrushOutlinesWithThePenAndFollowsAChangedBrush) {
    TPen pen;
    pen.Mode = platform::TPenMode::pmCopy;
    context_.SelectTools(pen, TBrush{});
    context_.Ellipse(20, 20, 80, 80);
    EXPECT_EQ(bitmap_.At(50, 50), 0xFFFFFFu);
    EXPECT_EQ(bitmap_.At(50, 20), 0x000000u);
    // The right and bottom edges of the box are exclusive, so the last row drawn is 79, not 80.
    EXPECT_EQ(bitmap_.At(49, 79), 0x000000u);

    TBrush red;
    red.Color = {255, 0, 0};
    // The pen is unchanged, so a new colour at the centre can come only from the new brush.
    context_.SelectTools(pen, red);
    context_.Ellipse(20, 20, 80, 80);
    EXPECT_EQ(bitmap_.At(50, 50), 0xFF0000u);
}

}  // namespace
