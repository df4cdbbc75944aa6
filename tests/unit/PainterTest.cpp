// The disc on the screen: its exact footprint, its mix, and that drawing it
// twice in one place leaves the screen as it was.
#include <algorithm>

#include "DesktopFixture.h"

namespace {

class PainterTest : public DesktopTest {};

TEST_F(PainterTest, DiscInvertsItsInteriorAndLeavesOutlineAndSurroundingsAlone) {
    const memory::MemoryScreen before = desktop->Screen;
    LaunchAt(100, 70, 0, 0);

    int inverted = 0;
    int left = 200, top = 150, right = 0, bottom = 0;
    for (int y = 0; y < desktop->Screen.Height(); ++y) {
        for (int x = 0; x < desktop->Screen.Width(); ++x) {
            const memory::Pixel now = desktop->Screen.At(x, y);
            const bool interior = InDisc(100, 70, x, y) && !OnDiscOutline(100, 70, x, y);
            if (interior) {
                ASSERT_EQ(now, before.At(x, y) ^ 0xFFFFFFu) << x << "," << y;
                ++inverted;
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x + 1);
                bottom = std::max(bottom, y + 1);
            } else {
                ASSERT_EQ(now, before.At(x, y)) << x << "," << y;
            }
        }
    }
    // Inside the outline, the disc reaches one pixel short of every edge of
    // its 60 x 60 square, and it is round: pi * 29 * 29 pixels, give or take.
    EXPECT_EQ(left, 71);
    EXPECT_EQ(top, 41);
    EXPECT_EQ(right, 129);
    EXPECT_EQ(bottom, 99);
    EXPECT_NEAR(inverted, 2642, 60);
}

TEST_F(PainterTest, DrawingTwiceRestoresTheScreenAlsoWhenClipped) {
    struct Case {
        int width, height, discX, discY;
    };
    // Centres near each edge and corner, including off-centre launches that
    // fall partly outside the screen.
    for (const Case& c : {Case{200, 150, 100, 75}, Case{200, 150, 25, 25}, Case{200, 150, 174, 124},
                          Case{200, 150, 25, 124}, Case{60, 60, 30, 30}, Case{51, 51, 25, 25}}) {
        MakeDesktop(c.width, c.height);
        const memory::MemoryScreen before = desktop->Screen;
        LaunchAt(c.discX, c.discY, 0, 0);
        EXPECT_TRUE(ScreenIs({{c.discX, c.discY}})) << c.width << "x" << c.height << " at " << c.discX;
        EXPECT_NE(desktop->Screen.Pixels(), before.Pixels());
        Stop();
        EXPECT_EQ(desktop->Screen.Pixels(), before.Pixels()) << c.width << "x" << c.height << " at " << c.discX;
    }
}

TEST_F(PainterTest, ErasingOverFreshlyRepaintedPixelsLeavesAnInvertedPatch) {
    LaunchAt(100, 70, 0, 0);
    // Another window repaints the region under the disc with a flat grey.
    for (int y = 40; y < 100; ++y) {
        for (int x = 70; x < 130; ++x) {
            desktop->Screen.Set(x, y, 0x404040);
        }
    }
    Stop();
    EXPECT_EQ(desktop->Screen.At(100, 70), 0xBFBFBFu);
    EXPECT_EQ(desktop->Screen.At(71, 41), 0x404040u);
}

}  // namespace
