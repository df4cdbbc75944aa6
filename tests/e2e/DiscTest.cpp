// The disc as a user meets it: launched by the button, moving, stopped and
// shown again by presses on the window, drawn over every window.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <thread>

#include "harness/Harness.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

// Every shot over the time equals the image: nothing is drawn and nothing runs.
bool StaysEqual(const StreicherSession& session, const Image& image, std::chrono::milliseconds duration) {
    // The first shot that differs ends the wait at once. A change that comes and goes between two
    // shots, at least 10 ms apart, is missed.
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
        if (session.Shot() != image) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// Runs a disc, stops it and shows it again, and returns the still disc.
DiscView StoppedShownDisc(StreicherSession& session) {
    // The screen must match BeforeLaunch on entry, since both waits compare with it. The first
    // press stops and erases, the second draws at the place where the disc stopped. The disc is
    // still visible on return, so a caller presses once more before it moves a window or rebases.
    session.LaunchMovingDisc();
    session.PressClient();
    // An EXPECT, as googletest's ASSERT macros need a function that returns void; callers go on
    // after a failure here.
    EXPECT_TRUE(session.WaitForScreen(session.BeforeLaunch())) << "the stop did not erase the disc";
    session.PressClient();
    const DiscView view = CompareForDisc(session.BeforeLaunch(), session.WaitForChange(session.BeforeLaunch()));
    EXPECT_TRUE(IsOneDisc(view, TickArea(session.Primary())));
    return view;
}

// Where the window goes so that its client does not touch the area.
Point TopLeftAwayFrom(const StreicherSession& session, const Rect& area) {
    const Rect primary = session.Primary();
    const Rect client = session.Client();
    // The window goes to the corner opposite the area's half. With a primary from 0 to 800 and an
    // area from 500 to 560, the middle 530 is beyond 400, so the client starts at 0. A middle
    // exactly on the line counts as left or top.
    const bool right = (area.Left + area.Right) / 2 > (primary.Left + primary.Right) / 2;
    const bool low = (area.Top + area.Bottom) / 2 > (primary.Top + primary.Bottom) / 2;
    return {right ? primary.Left : primary.Right - client.Width(), low ? primary.Top : primary.Bottom - client.Height()};
}

}  // namespace

TEST(Disc, AClickOnSauronShowsOneInvertedDiscInsideThePrimary) {
    StreicherSession session;
    session.ClickSauron();
    const Image shot = session.WaitForChange(session.BeforeLaunch());
    // The disc is judged by the launch bounds, as no tick need have moved it yet.
    EXPECT_TRUE(IsOneDisc(CompareForDisc(session.BeforeLaunch(), shot), LaunchArea(session.Primary())));
}

TEST(Disc, MovesAboutTwentyStepsASecondAndStaysWithinTheBounds) {
    StreicherSession session;
    session.LaunchMovingDisc();
    const auto boxes = session.WatchDisc(1500ms, TickArea(session.Primary()));
    // 30 ticks are due; the bounds only catch a timer that is far off.
    EXPECT_GE(boxes.size(), 15u);
    // 1500 ms at one step in 50 ms gives 30; 15 and 45 are half and one and a half times that, or
    // a step every 100 ms and every 33 ms.
    EXPECT_LE(boxes.size(), 45u);
}

class StopWithButton : public ::testing::TestWithParam<unsigned> {};

TEST_P(StopWithButton, ErasesExactlyAndEachFurtherPressTogglesTheStillDisc) {
    StreicherSession session;
    session.LaunchMovingDisc();
    const DiscView lastSeen = CompareForDisc(session.BeforeLaunch(), session.Shot());
    session.PressClient(GetParam());
    ASSERT_TRUE(session.WaitForScreen(session.BeforeLaunch())) << "the stop did not restore the screen";
    // 200 ms is time for about four ticks, so a timer left running would draw within it.
    EXPECT_TRUE(StaysEqual(session, session.BeforeLaunch(), 200ms)) << "the disc still runs after the stop";

    session.PressClient(GetParam());
    const Image shown = session.WaitForChange(session.BeforeLaunch());
    const DiscView view = CompareForDisc(session.BeforeLaunch(), shown);
    ASSERT_TRUE(IsOneDisc(view, TickArea(session.Primary())));
    // A shot may find no disc, and then there is no box to compare with.
    if (!lastSeen.Blank()) {
        // A tick or two may fall between the last shot and the stop.
        EXPECT_NEAR(view.Box.Left, lastSeen.Box.Left, 50);
        EXPECT_NEAR(view.Box.Top, lastSeen.Box.Top, 50);
    }
    EXPECT_TRUE(StaysEqual(session, shown, 200ms)) << "the shown disc moves";

    session.PressClient(GetParam());
    EXPECT_TRUE(session.WaitForScreen(session.BeforeLaunch())) << "a third press did not hide the disc";
    session.PressClient(GetParam());
    // The whole image is compared, so the disc has to return to the same pixels and not just near
    // them.
    EXPECT_TRUE(session.WaitForScreen(shown)) << "a fourth press did not show it in the same place";
}

INSTANTIATE_TEST_SUITE_P(EveryMouseButton, StopWithButton, ::testing::Values(Button1, Button2, Button3),
                         [](const ::testing::TestParamInfo<unsigned>& info) {
                             return "Button" + std::to_string(info.param);
                         });

enum class Beneath { ProgramWindow, OtherClientsWindow };

const char* Name(Beneath beneath) {
    return beneath == Beneath::ProgramWindow ? "ProgramWindow" : "OtherClientsWindow";
}

// Googletest calls this to print the parameter in its messages.
void PrintTo(Beneath beneath, std::ostream* out) {
    *out << Name(beneath);
}

class DrawnOver : public ::testing::TestWithParam<Beneath> {};

TEST_P(DrawnOver, TheDiscInvertsTheWindowBeneathIt) {
    StreicherSession session;
    const DiscView disc = StoppedShownDisc(session);
    const auto centre = DiscCentre(disc);
    ASSERT_TRUE(centre) << "a disc after a tick is never clipped";
    // The disc is hidden before any window moves: its place is kept, and the reference taken by
    // Rebase below must not contain it.
    session.PressClient();
    ASSERT_TRUE(session.WaitForScreen(session.BeforeLaunch()));

    // The disc is hidden now; put a window under the place where it stands.
    std::unique_ptr<OwnWindow> other;
    constexpr std::uint32_t OtherColour = 0x3366CC;
    std::uint32_t beneath = 0x008000;
    if (GetParam() == Beneath::ProgramWindow) {
        // A green spot of the client, outside the button, lies under the centre.
        const Point spot{centre->X >= 150 ? 140 : 20, centre->Y >= 70 ? 60 : 15};
        // A centre at (200, 100) takes the spot (140, 60) and puts the window at (60, 40); one at
        // (100, 50) takes (20, 15) and gives (80, 35). The far spot is used only from 150 and 70
        // on, which keeps the window's corner at 10 or more there.
        session.MoveWindowTo({centre->X - spot.X, centre->Y - spot.Y});
    } else {
        // The client has to stay clear of the new window, because the press that shows the disc
        // must reach it.
        session.MoveWindowTo(TopLeftAwayFrom(session, disc.Box));
        // Ten pixels more on each side put the whole disc, edge included, over one colour.
        const Rect area{disc.Box.Left - 10, disc.Box.Top - 10, disc.Box.Right + 10, disc.Box.Bottom + 10};
        other = std::make_unique<OwnWindow>(session.X(), area, OtherColour);
        beneath = OtherColour;
    }
    session.Rebase();
    // Proves that the intended window really lies under the centre; without it the colour check
    // below would say nothing about that window.
    ASSERT_EQ(session.BeforeLaunch().At(*centre), beneath);

    session.PressClient();
    const Image shown = session.WaitForChange(session.BeforeLaunch());
    const DiscView view = CompareForDisc(session.BeforeLaunch(), shown);
    EXPECT_TRUE(IsOneDisc(view, TickArea(session.Primary())));
    EXPECT_EQ(view.Box, disc.Box);
    // Flipping all 24 colour bits turns 0x008000 into 0xFF7FFF and 0x3366CC into 0xCC9933.
    EXPECT_EQ(shown.At(*centre), beneath ^ 0xFFFFFFu);
}

INSTANTIATE_TEST_SUITE_P(Windows, DrawnOver, ::testing::Values(Beneath::ProgramWindow, Beneath::OtherClientsWindow),
                         [](const ::testing::TestParamInfo<Beneath>& info) {
                             return std::string(Name(info.param));
                         });

class LaunchKey : public ::testing::TestWithParam<KeySym> {};

TEST_P(LaunchKey, LaunchesLikeAClickOnSauron) {
    StreicherSession session;
    session.TapKey(GetParam());
    const Image shot = session.WaitForChange(session.BeforeLaunch());
    EXPECT_TRUE(IsOneDisc(CompareForDisc(session.BeforeLaunch(), shot), LaunchArea(session.Primary())));
}

INSTANTIATE_TEST_SUITE_P(SpaceAndEnter, LaunchKey, ::testing::Values(XK_space, XK_Return, XK_KP_Enter),
                         [](const ::testing::TestParamInfo<KeySym>& info) {
                             // The key names, such as KP_Enter, hold only letters and underscores,
                             // which googletest requires of a test name.
                             return std::string(XKeysymToString(info.param));
                         });

TEST(Disc, EscapeNeitherClosesTheWindowNorLaunches) {
    StreicherSession session;
    session.TapKey(XK_Escape);
    EXPECT_TRUE(StaysEqual(session, session.BeforeLaunch(), 300ms));
    EXPECT_TRUE(session.Program().Running());
    EXPECT_TRUE(WindowIsViewable(session.X(), session.MainWindow()));
}

TEST(Disc, OtherButtonsOnSauronNeitherLaunchNorStop) {
    StreicherSession session;
    for (const unsigned button : {Button2, Button3}) {
        session.ClickSauron(button);
        std::this_thread::sleep_for(100ms);
        // The screen has to be unchanged after each button, so the second one starts from the same
        // state as the first.
        EXPECT_TRUE(StaysEqual(session, session.BeforeLaunch(), 200ms)) << "button " << button << " launched";
    }
    session.LaunchMovingDisc();
    for (const unsigned button : {Button2, Button3}) {
        session.ClickSauron(button);
        // About eight steps are due in 400 ms, so more than three shows the disc still moving. The
        // same buttons do stop it when pressed on the client outside Sauron.
        EXPECT_GT(session.WatchDisc(400ms, TickArea(session.Primary())).size(), 3u) << "button " << button << " stopped it";
    }
}

TEST(Closing, BeforeAnyLaunchEndsWithStatusZeroAndDrawsNothing) {
    StreicherSession session;
    const ExitStatus status = session.Close();
    EXPECT_TRUE(ExitedWith(0, status)) << session.Program().StandardError();
    // The server uncovers the window's place in its own time, so the bare pattern is waited for.
    EXPECT_TRUE(session.WaitForScreen(session.PatternOnly()));
}

TEST(Closing, EndsWithStatusZeroAndLeavesTheShownDiscOnTheScreen) {
    StreicherSession session;
    const DiscView disc = StoppedShownDisc(session);
    // Out of the disc's way, so that the place the window leaves is not where the disc is.
    session.PressClient();
    ASSERT_TRUE(session.WaitForScreen(session.BeforeLaunch()));
    // The window moves only while the disc is hidden, and Rebase then takes the reference with the
    // window in its new place.
    session.MoveWindowTo(TopLeftAwayFrom(session, disc.Box));
    session.Rebase();
    session.PressClient();
    const Image shown = session.WaitForChange(session.BeforeLaunch());
    ASSERT_EQ(CompareForDisc(session.BeforeLaunch(), shown).Box, disc.Box);

    // Once the window is gone its place shows the root again; the disc stays.
    Image expected = session.PatternOnly();
    // Starts from the bare pattern and copies just the pixels the disc changed, which leaves the
    // program's window out. One index serves all three images because each covers the whole
    // screen.
    for (std::size_t index = 0; index < expected.Pixels.size(); ++index) {
        if (shown.Pixels[index] != session.BeforeLaunch().Pixels[index]) {
            expected.Pixels[index] = shown.Pixels[index];
        }
    }
    const ExitStatus status = session.Close();
    EXPECT_TRUE(ExitedWith(0, status)) << session.Program().StandardError();
    EXPECT_TRUE(session.WaitForScreen(expected));
    // The disc lay over the root alone, so it is still an exact inversion of the pattern and can
    // be measured against it.
    const DiscView left = CompareForDisc(session.PatternOnly(), session.Shot());
    EXPECT_TRUE(IsOneDisc(left, TickArea(session.Primary())));
    EXPECT_EQ(left.Box, disc.Box);
}
