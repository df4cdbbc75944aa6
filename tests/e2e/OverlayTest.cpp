// The disc shown by an overlay of the program's own, the same scenarios on
// every desktop that has one, and so under each reader of the screen (an X
// server with a compositing manager, the Wayland compositors, Mutter and
// GNOME Shell, the tests' own compositor): a still disc follows what changes
// beneath it, a press at its centre reaches the window beneath, and a
// relaunch leaves the shown disc where it is.
#include <gtest/gtest.h>

#include <thread>

#include "harness/Eventually.h"
#include "harness/OverlaySession.h"
#include "harness/ShotWaits.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

class Overlay : public ::testing::TestWithParam<OverlayDesktop> {
protected:
    void SetUp() override {
        if (const auto missing = MissingDesktop(GetParam())) {
            GTEST_SKIP() << *missing;
        }
    }
};

}  // namespace

TEST_P(Overlay, AStillDiscFollowsWhatChangesBeneathIt) {
    const auto session = StartOverlaySession(GetParam());
    session->LaunchMovingDisc();
    session->PressClient();
    ASSERT_TRUE(session->WaitForScreen(session->BeforeLaunch()));
    // The scene with the window beneath in its other picture, and no disc.
    session->ChangeBeneath();
    ASSERT_TRUE(Eventually([&] { return session->Shot() != session->BeforeLaunch(); }, 3s));
    const Image otherScene = session->StillShot();
    session->ChangeBeneath();
    ASSERT_TRUE(session->WaitForScreen(session->BeforeLaunch()));

    session->PressClient();
    const DiscView still = CompareForDisc(session->BeforeLaunch(), session->WaitForChange(session->BeforeLaunch()));
    ASSERT_TRUE(IsOneDisc(still, TickArea(session->Primary())));
    session->ChangeBeneath();
    EXPECT_TRUE(Eventually([&] { return bool(IsOneDisc(CompareForDisc(otherScene, session->Shot()), still.Box)); },
                           5s, 20ms))
        << "the still disc kept inverting the old picture";
}

TEST_P(Overlay, APressAtTheStillDiscsCentreReachesTheWindowBeneath) {
    if (GetParam() == OverlayDesktop::TestCompositor) {
        GTEST_SKIP() << "the tests' own compositor has no seat: no press reaches a surface through it";
    }
    const auto session = StartOverlaySession(GetParam());
    // Where a disc stops over a desktop's own panel, no window can be beneath it.
    const Rect still = StillDiscAwayFromTheClientIn(*session, session->WorkArea());
    ASSERT_GT(still.Width(), 0);
    const Point centre{(still.Left + still.Right) / 2, (still.Top + still.Bottom) / 2};
    session->PressedBeneath();
    session->PressAt(centre);
    EXPECT_TRUE(Eventually([&] { return session->PressedBeneath(); }, 3s, 10ms))
        << "the press at " << centre.X << "," << centre.Y << " did not reach the window beneath the disc";
}

TEST_P(Overlay, ARelaunchLeavesTheShownDiscAndRunsASecondOne) {
    const auto session = StartOverlaySession(GetParam());
    session->LaunchMovingDisc();
    session->PressClient();
    ASSERT_TRUE(session->WaitForScreen(session->BeforeLaunch()));
    session->PressClient();
    const Image shown = session->WaitForChange(session->BeforeLaunch());
    ASSERT_TRUE(IsOneDisc(CompareForDisc(session->BeforeLaunch(), shown), TickArea(session->Primary())));

    // Against the screen with the first disc, the second one is one more
    // disc of inversions, at the launch and as it runs (where a desktop
    // shows the launch at once, the first shots may come before the first
    // tick has brought the disc in from the screen's edge).
    session->ClickSauron();
    EXPECT_TRUE(IsOneDisc(CompareForDisc(shown, session->WaitForChange(shown)), LaunchArea(session->Primary())));
    for (int shot = 0; shot < 5; ++shot) {
        std::this_thread::sleep_for(40ms);
        EXPECT_TRUE(IsOneDisc(CompareForDisc(shown, session->Shot()), LaunchArea(session->Primary())))
            << "shot " << shot;
    }
    session->PressClient();
    EXPECT_TRUE(session->WaitForScreen(shown)) << "the stop after a relaunch did not leave the old disc alone";
}

INSTANTIATE_TEST_SUITE_P(Desktops, Overlay,
                         ::testing::Values(OverlayDesktop::PicomXrender, OverlayDesktop::Sway, OverlayDesktop::Labwc,
                                           OverlayDesktop::Wayfire, OverlayDesktop::KWin, OverlayDesktop::Mutter,
                                           OverlayDesktop::GnomeShell, OverlayDesktop::TestCompositor),
                         [](const auto& info) { return Name(info.param); });
