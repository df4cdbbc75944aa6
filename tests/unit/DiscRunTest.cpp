// Launch, tick and stop, on the in-memory desktop.
#include "DesktopFixture.h"

namespace {

class DiscRunTest : public DesktopTest {};

TEST_F(DiscRunTest, CreationSeedsOnceAndDrawsNothing) {
    EXPECT_EQ(desktop->RandomizeCalls, 1);
    EXPECT_EQ(desktop->GetDCCalls, 0);
    EXPECT_FALSE(window->Uhr.Enabled());
    EXPECT_TRUE(ScreenIs({}));
}

// The ranges are the screen's size less 50, here 250 and 150, then 30 for each step. A position is
// its draw plus 25, so 7 and 11 give (32, 36); a step is its draw less 4, so 0 and 29 give -4 and
// 25, the two ends of the velocity.
TEST_F(DiscRunTest, LaunchDrawsFourRandomNumbersInOrderAndShowsTheDisc) {
    MakeDesktop(300, 200);
    Launch(7, 11, 0, 29);
    EXPECT_EQ(desktop->RandomRanges, (std::vector<int>{250, 150, 30, 30}));
    EXPECT_EQ(window->State().DiscX, 32);
    EXPECT_EQ(window->State().DiscY, 36);
    EXPECT_EQ(window->State().StepX, -4);
    EXPECT_EQ(window->State().StepY, 25);
    EXPECT_EQ(window->State().ScreenWidth, 300);
    EXPECT_EQ(window->State().ScreenHeight, 200);
    EXPECT_TRUE(window->Uhr.Enabled());
    EXPECT_EQ(window->Uhr.Interval, std::chrono::milliseconds(50));
    EXPECT_TRUE(ScreenIs({{32, 36}}));
}

TEST_F(DiscRunTest, SecondLaunchReusesTheSurfaceLeavesTheOldDiscAndKeepsTheTimerRunning) {
    LaunchAt(60, 50, 1, 1);
    LaunchAt(140, 100, 2, 2);
    EXPECT_EQ(desktop->GetDCCalls, 1);
    EXPECT_EQ(desktop->OpenContexts(), 1);
    EXPECT_EQ(desktop->TimerStarts, 1);
    EXPECT_EQ(desktop->RunningTimers(), 1);
    // The second launch does not erase the first disc, and the state holds one position only. The
    // tick therefore moves (140, 100) to (142, 102), while (60, 50) stays on the screen for good.
    EXPECT_TRUE(ScreenIs({{60, 50}, {140, 100}}));
    desktop->Tick();
    EXPECT_TRUE(ScreenIs({{60, 50}, {142, 102}}));
}

struct TickCase {
    const char* name;
    int width, height;
    int discX, discY, stepX, stepY;
    int wantX, wantY, wantStepX, wantStepY;
};

// googletest finds this by its name and argument type and prints the case's name in a failure, in
// place of the struct's raw bytes.
void PrintTo(const TickCase& c, std::ostream* os) {
    *os << c.name;
}

class TickTest : public DesktopTest, public ::testing::WithParamInterface<TickCase> {
protected:
    // Left empty because each case makes a desktop of its own size in the test body; the inherited
    // one would first build a 200 by 150 desktop for nothing.
    void SetUp() override {}
};

TEST_P(TickTest, MovesClampsAndTurns) {
    const TickCase& c = GetParam();
    MakeDesktop(c.width, c.height);
    LaunchAt(c.discX, c.discY, c.stepX, c.stepY);
    desktop->Tick();
    EXPECT_EQ(window->State().DiscX, c.wantX);
    EXPECT_EQ(window->State().DiscY, c.wantY);
    EXPECT_EQ(window->State().StepX, c.wantStepX);
    EXPECT_EQ(window->State().StepY, c.wantStepY);
    EXPECT_TRUE(ScreenIs({{c.wantX, c.wantY}})) << "the old disc is erased and the new one drawn";
}

// The centre is kept between 31 and the screen's size less 31, so 31 to 169 across and 31 to 119
// down at 200 by 150. In "right", 165 + 10 = 175 is set back to 169 and the step turns; in
// "onRightBound", 164 + 5 = 169 is not past the bound and the step stays. In "narrow" the upper
// bound is 40 - 31 = 9: 28 goes to 9 and turns the step, then 9 goes to 31 and turns it back, so
// it ends at 3.
INSTANTIATE_TEST_SUITE_P(
    Edges, TickTest,
    ::testing::Values(
        TickCase{"free", 200, 150, 100, 70, 5, -3, 105, 67, 5, -3},
        TickCase{"still", 200, 150, 100, 70, 0, 0, 100, 70, 0, 0},
        TickCase{"right", 200, 150, 165, 70, 10, 0, 169, 70, -10, 0},
        TickCase{"onRightBound", 200, 150, 164, 70, 5, 0, 169, 70, 5, 0},
        TickCase{"left", 200, 150, 33, 70, -4, 0, 31, 70, 4, 0},
        TickCase{"bottom", 200, 150, 100, 115, 0, 25, 100, 119, 0, -25},
        TickCase{"top", 200, 150, 100, 32, 0, -4, 100, 31, 0, 4},
        TickCase{"corner", 200, 150, 174, 124, 25, 25, 169, 119, -25, -25},
        // A launch below the lower bound is clamped and turned though it moves
        // away from the edge.
        TickCase{"launchBelowBound", 200, 150, 25, 25, 5, 5, 31, 31, -5, -5},
        TickCase{"wideScreen", 1920, 1080, 1880, 500, 15, 0, 1889, 500, -15, 0},
        // Too small for both bounds: the lower clamp comes last and wins.
        TickCase{"narrow", 40, 40, 25, 25, 3, 3, 31, 31, 3, 3},
        TickCase{"tiny", 61, 61, 25, 25, -2, 2, 31, 31, 2, -2}),
    [](const ::testing::TestParamInfo<TickCase>& info) { return std::string(info.param.name); });

TEST_F(DiscRunTest, BounceIgnoresDirectionSoALowLaunchTurnsTwice) {
    LaunchAt(25, 70, 5, 0);
    // 25 + 5 = 30 is below 31, so the disc is set to 31 and the step turns to -5. The next tick
    // reaches 26, is set to 31 again and turns back to 5; from there the disc moves freely to 36
    // and 41.
    const int expected[][2] = {{31, -5}, {31, 5}, {36, 5}, {41, 5}};
    for (const auto& step : expected) {
        desktop->Tick();
        EXPECT_EQ(window->State().DiscX, step[0]);
        EXPECT_EQ(window->State().StepX, step[1]);
    }
}

TEST_F(DiscRunTest, ZeroVelocityRedrawsInPlaceOnEveryTick) {
    LaunchAt(100, 70, 0, 0);
    for (int i = 0; i < 5; ++i) {
        desktop->Tick();
        // The tick XORs the disc twice at the same place, once to erase and once to draw, which
        // cancels out. A tick that skipped just one of the two would blank the disc here.
        EXPECT_TRUE(ScreenIs({{100, 70}}));
    }
}

// Each stop XORs the disc once at its last place, so whether it erases or shows depends on what is
// on the screen: here gone, back at (103, 73), gone again.
TEST_F(DiscRunTest, StopsAlternateBetweenErasingAndShowingWithTheTimerOff) {
    LaunchAt(100, 70, 3, 3);
    desktop->Tick();
    Stop();
    EXPECT_FALSE(window->Uhr.Enabled());
    EXPECT_EQ(desktop->RunningTimers(), 0);
    EXPECT_TRUE(ScreenIs({}));
    Stop();
    EXPECT_TRUE(ScreenIs({{103, 73}}));
    desktop->Tick();
    EXPECT_TRUE(ScreenIs({{103, 73}})) << "a stopped disc does not move";
    Stop();
    EXPECT_TRUE(ScreenIs({}));
    EXPECT_FALSE(window->Uhr.Enabled());
}

TEST_F(DiscRunTest, StopBeforeAnyLaunchDrawsNothing) {
    EXPECT_NO_THROW(Stop());
    EXPECT_EQ(desktop->GetDCCalls, 0);
    EXPECT_TRUE(ScreenIs({}));
}

TEST_F(DiscRunTest, LaunchAfterAStopShowsANewDiscAndLeavesTheShownOne) {
    LaunchAt(60, 50, 1, 1);
    Stop();
    // The first stop erased the disc and this one shows it again, so the next launch starts with a
    // disc on the screen that it must leave alone.
    Stop();
    LaunchAt(140, 100, 0, 0);
    EXPECT_TRUE(window->Uhr.Enabled());
    EXPECT_TRUE(ScreenIs({{60, 50}, {140, 100}}));
}

TEST_F(DiscRunTest, ResolutionChangeDuringARunIsNotNoticed) {
    LaunchAt(160, 70, 10, 0);
    desktop->ReportScreenSize(100, 100);
    desktop->Tick();
    // 160 + 10 = 170 is held at 169 by the width of 200 read at launch. With the reported 100 the
    // bound would be 69.
    EXPECT_EQ(window->State().DiscX, 169);
    EXPECT_EQ(window->State().ScreenWidth, 200);
}

TEST_F(DiscRunTest, TinyScreensLaunchAtTheInsetAndSettleOnTheLowerBound) {
    for (int size : {1, 2, 49, 50, 51, 61, 62}) {
        MakeDesktop(size, size);
        // Up to 50 pixels the position's range is zero or negative and takes no scripted number;
        // one scripted anyway would be left over for the step's draw.
        if (size > 50) {
            desktop->ScriptRandom({0, 0});
        }
        desktop->ScriptRandom({4, 4});
        window->SauronClick(nullptr);
        EXPECT_EQ(desktop->RandomRanges, (std::vector<int>{size - 50, size - 50, 30, 30})) << size;
        EXPECT_EQ(window->State().DiscX, 25) << size;
        EXPECT_EQ(window->State().DiscY, 25) << size;
        desktop->Tick();
        // The steps drawn as 4 are zero, so the clamp alone moves the disc from 25 to 31. At 62
        // pixels both bounds are 31; on the smaller screens the upper one lies below it and the
        // lower one wins.
        EXPECT_EQ(window->State().DiscX, 31) << size;
        EXPECT_EQ(window->State().DiscY, 31) << size;
        Stop();
        EXPECT_TRUE(ScreenIs({})) << size;
    }
}

TEST_F(DiscRunTest, FinishReleasesTheSurfaceAndLeavesAShownDisc) {
    LaunchAt(100, 70, 0, 0);
    window.reset();
    EXPECT_EQ(desktop->OpenContexts(), 0);
    EXPECT_TRUE(desktop->ErrorBoxes.empty());
    // The finish gives back the surface without drawing, so the disc remains on the screen with
    // nothing left to erase it.
    EXPECT_TRUE(ScreenIs({{100, 70}}));
    EXPECT_EQ(desktop->RunningTimers(), 0);
}

TEST_F(DiscRunTest, FinishWithoutALaunchReleasesNothing) {
    window.reset();
    EXPECT_EQ(desktop->GetDCCalls, 0);
    EXPECT_TRUE(desktop->ErrorBoxes.empty());
}

}  // namespace
