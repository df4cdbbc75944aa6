// Screens too small for the disc's bounds, and the largest one X can address:
// launch, run and stop work, and every disc lies where a tick can put it.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "harness/Eventually.h"
#include "harness/Harness.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

Rect Union(const Rect& a, const Rect& b) {
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}

class SmallScreen : public ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(SmallScreen, EveryDiscLiesWhereALaunchOrATickPutsIt) {
    const int side = GetParam();
    SessionOptions options;
    options.Screen = {side, side};
    StreicherSession session(options);
    // The window is larger than the screen: put the client's point (10, 10),
    // outside the button, on the screen's first pixel, where the pointer goes.
    session.MoveWindowTo({-10, -10});
    session.Rebase();
    const Rect screen{0, 0, side, side};
    const Rect anyDisc = Union(LaunchArea(screen), TickArea(screen));

    session.TapKey(XK_space);
    const auto end = std::chrono::steady_clock::now() + 600ms;
    while (std::chrono::steady_clock::now() < end) {
        const DiscView view = CompareForDisc(session.BeforeLaunch(), session.Shot());
        ASSERT_EQ(view.NotInverted, 0) << "in " << view.Box;
        ASSERT_TRUE(anyDisc.Contains(view.Box)) << view.Box << " is outside " << anyDisc;
    }
    session.PressAt({0, 0});
    ASSERT_TRUE(session.WaitForScreen(session.BeforeLaunch())) << "the stop did not erase the disc";

    // Both clamps of a tick hold the centre at 31 when the screen is narrower
    // than 62 pixels: the disc covers columns and rows 1 to 60.
    session.PressAt({0, 0});
    std::this_thread::sleep_for(100ms);
    const DiscView still = CompareForDisc(session.BeforeLaunch(), session.Shot());
    EXPECT_EQ(still.NotInverted, 0);
    if (side == 1) {
        EXPECT_TRUE(still.Blank());
    } else {
        EXPECT_EQ(still.Box, (Rect{1, 1, std::min(61, side), std::min(61, side)}));
    }
    EXPECT_TRUE(session.Program().Running());
    const ExitStatus status = session.Close();
    EXPECT_TRUE(ExitedWith(0, status)) << session.Program().StandardError();
}

INSTANTIATE_TEST_SUITE_P(Sides, SmallScreen, ::testing::Values(1, 40, 61, 62),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "x" + std::to_string(info.param);
                         });

namespace {

// Every step-th row of the screen: enough to find a disc 60 rows high on a
// screen too large to read whole.
std::vector<Image> SampledRows(const XConnection& x, int step) {
    std::vector<Image> rows;
    const ScreenSize size = x.Size();
    for (int row = 0; row < size.Height; row += step) {
        rows.push_back(Grab(x, {0, row, size.Width, row + 1}));
    }
    return rows;
}

// The area around every pixel that differs between two samplings.
Rect AroundChanges(const std::vector<Image>& before, const std::vector<Image>& after, int margin) {
    Rect area{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (std::size_t row = 0; row < before.size(); ++row) {
        const DiscView view = CompareForDisc(before[row], after[row]);
        if (!view.Blank()) {
            area = Union(area, view.Box);
        }
    }
    return {area.Left - margin, area.Top - margin, area.Right + margin, area.Bottom + margin};
}

template <class Shot>
Shot WaitUntilDiffers(const Shot& from, const std::function<Shot()>& take) {
    Shot now;
    Eventually([&] { return (now = take()) != from; }, 5s, 0ms);
    return now;
}

}  // namespace

TEST(LargestScreen, TheStoppedDiscLiesWithinTheTicksBounds) {
    // The largest square screen Xvfb sets up at 24 bits: its framebuffer has
    // to stay below 2 GiB.
    constexpr int Side = 23170;
    constexpr int Step = 20;
    SessionOptions options;
    options.Screen = {Side, Side};
    options.WholeScreenShots = false;
    StreicherSession session(options);
    const XConnection& x = session.X();
    const auto before = SampledRows(x, Step);

    session.ClickSauron();
    std::this_thread::sleep_for(300ms);
    session.PressClient();
    const std::function<std::vector<Image>()> sample = [&] { return SampledRows(x, Step); };
    ASSERT_TRUE(Eventually([&] { return sample() == before; }, 5s, 0ms)) << "the stop did not erase the disc";
    session.PressClient();
    const auto shown = WaitUntilDiffers(before, sample);
    const Rect area = AroundChanges(before, shown, 60);
    ASSERT_LE(area.Width(), 3 * DiscSide) << "more than one disc";

    const std::function<Image()> around = [&] { return Grab(x, area); };
    const Image discShown = around();
    session.PressClient();
    const Image discHidden = WaitUntilDiffers(discShown, around);
    const DiscView view = CompareForDisc(discHidden, discShown);
    EXPECT_TRUE(IsOneDisc(view, TickArea(session.Primary())));
    EXPECT_TRUE(DiscCentre(view)) << "a disc after a tick is never clipped: " << view.Box;

    const ExitStatus status = session.Close();
    EXPECT_TRUE(ExitedWith(0, status)) << session.Program().StandardError();
}

// On a screen 51 pixels square every launch is at (25, 25) and every tick at
// (31, 31), and the button, with the window put out of the way, lies partly
// under the launched disc. The button is drawn released before the click's
// disc: drawn after it, it would cover the disc there, and the first tick's
// erase would leave an inverted patch of the button.
TEST(SmallScreen, AClickedButtonIsDrawnReleasedBeforeTheDiscIsLaunchedOverIt) {
    SessionOptions options;
    options.Screen = {51, 51};
    StreicherSession session(options);
    session.MoveWindowTo({-10, -10});
    session.Rebase();
    const Point onTheButton = session.ClientPoint(48 + 6, 24 + 10);
    ASSERT_TRUE((Rect{0, 0, 51, 51}).Contains(onTheButton));

    session.PressAt(onTheButton);
    std::this_thread::sleep_for(200ms);
    session.PressAt({0, 0});
    EXPECT_TRUE(session.WaitForScreen(session.BeforeLaunch())) << "the launch, ticks and stop left something behind";
}
