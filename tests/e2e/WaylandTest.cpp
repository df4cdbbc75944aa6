// The program in a Wayland session, on the compositor's Xwayland: the disc
// shown by the program's overlay surface where the compositor offers layer
// shell and screencopy (sway), and the box that says why where it cannot be
// shown (weston offers neither; a program that cannot reach the compositor).
// What every overlay does, here and on X, is OverlayTest's.
#include <gtest/gtest.h>

#include <thread>

#include "harness/Eventually.h"
#include "harness/Harness.h"
#include "harness/HeadlessCompositor.h"
#include "harness/WaylandSession.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

// Every shot over the time equals the image, or the one without the disc:
// once a second a still disc is away for a frame while it is read afresh.
bool StaysEqual(const WaylandSession& session, const Image& image, std::chrono::milliseconds duration) {
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
        const Image shot = session.Shot();
        if (shot != image && shot != session.BeforeLaunch()) {
            return false;
        }
    }
    return true;
}

}  // namespace

TEST(WaylandOverlay, ShowsOneCleanDiscMovingOverARepaintingWindowStopsShowsAndHides) {
    WaylandSession session;
    session.LaunchMovingDisc();
    int shots = 0;
    const auto boxes = session.WatchDisc(1500ms, TickArea(session.Primary()), &shots);
    // 30 ticks are due, and a shot takes longer than a tick; the bound only
    // catches a disc that stands or crawls.
    EXPECT_GE(boxes.size(), 10u) << "in " << shots << " shots";

    session.PressClient();
    ASSERT_TRUE(session.WaitForScreen(session.BeforeLaunch())) << "the stop did not restore the screen";
    EXPECT_TRUE(StaysEqual(session, session.BeforeLaunch(), 200ms)) << "the disc still runs after the stop";

    session.PressClient();
    const Image shown = session.WaitForChange(session.BeforeLaunch());
    ASSERT_TRUE(IsOneDisc(CompareForDisc(session.BeforeLaunch(), shown), TickArea(session.Primary())));
    session.RepaintBackground();
    EXPECT_TRUE(StaysEqual(session, shown, 200ms)) << "the shown disc changes";
    session.PressClient();
    EXPECT_TRUE(session.WaitForScreen(session.BeforeLaunch())) << "a third press did not hide the disc";
    session.PressClient();
    EXPECT_TRUE(session.WaitForScreen(shown)) << "a fourth press did not show it in the same place";
}

TEST(WaylandOverlay, OnADoubledOutputTheDiscCoversSixtyOfXwaylandsPixelsInEveryPixelOfTheOutput) {
    WaylandSession session({.Output = {480, 360}, .Scale = 2});
    session.ClickSauron();
    const Image shot = session.WaitForChange(session.BeforeLaunch());
    const DiscView view = CompareForDisc(session.BeforeLaunch(), shot);
    EXPECT_EQ(view.NotInverted, 0);
    const Rect launch = LaunchArea(session.Primary());
    const Rect doubled{launch.Left * 2, launch.Top * 2, launch.Right * 2, launch.Bottom * 2};
    EXPECT_TRUE(doubled.Contains(view.Box)) << view.Box;
    // A disc of 2,815 of Xwayland's pixels, each two by two of the output's
    // (less where the launch put it across the screen's edge).
    EXPECT_LE(view.Changed, 4 * 2815);
    EXPECT_EQ(view.Changed % 4, 0);
    EXPECT_LE(view.Box.Width(), 2 * DiscSide);
    EXPECT_LE(view.Box.Height(), 2 * DiscSide);
}

namespace {

// The windows other than the program's, by name.
std::vector<std::pair<Window, std::string>> OtherWindows(const XConnection& x) {
    std::vector<std::pair<Window, std::string>> others;
    for (auto& named : ViewableNamedWindows(x)) {
        if (named.second != "Streicher" && named.second != "pattern") {
            others.push_back(std::move(named));
        }
    }
    return others;
}

// A launch where the disc cannot be shown: the box, and the program runs on;
// once it is closed, the next launch says the same.
void ExpectTheBoxAtEachLaunch(const XConnection& x, ChildProcess& program, Window window,
                              const std::function<void()>& launch) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("launch " + std::to_string(round + 1));
        launch();
        std::vector<std::pair<Window, std::string>> boxes;
        Eventually([&] { return !(boxes = OtherWindows(x)).empty(); }, 5s, 10ms);
        ASSERT_EQ(boxes.size(), 1u) << "no error box; stderr:\n" << program.StandardError();
        EXPECT_EQ(boxes.front().second, "streicher");
        ASSERT_TRUE(program.Running());
        SendDeleteWindow(x, boxes.front().first);
        Eventually([&] { return !WindowIsViewable(x, boxes.front().first); }, 5s, 10ms);
        ASSERT_FALSE(WindowIsViewable(x, boxes.front().first)) << "the box did not close";
        ASSERT_TRUE(program.Running());
        EXPECT_TRUE(WindowIsViewable(x, window));
    }
}

}  // namespace

TEST(WaylandCannotShow, WestonOffersNeitherProtocolSoALaunchShowsTheBoxAndTheProgramRunsOn) {
    HeadlessCompositor weston(WaylandCompositor::Weston, {640, 480});
    XConnection x(weston.XDisplayName());
    ChildOptions onWeston;
    onWeston.Set = weston.ClientEnvironment();
    ChildProcess program(NativeProgramCommand(), onWeston);
    const Window window = WaitForWindow(x, "Streicher", 20s);
    // Weston's Xwayland has no pointer of its own, and XTest would end it:
    // the clicks are sent to the window.
    const Rect client = ClientRect(x, window);
    const Point sauron{(48 + 30) * client.Width() / 168, (24 + 10) * client.Width() / 168};
    ExpectTheBoxAtEachLaunch(x, program, window, [&] { SendClick(x, window, sauron); });
}

TEST(WaylandCannotShow, AProgramThatCannotReachTheCompositorShowsTheBoxAndRunsOn) {
    WaylandSession session({.ProgramReachesCompositor = false});
    ExpectTheBoxAtEachLaunch(session.X(), session.Program(), session.MainWindow(), [&] { session.ClickSauron(); });
    // The compositor repaints where the box was in a frame of its own.
    EXPECT_TRUE(session.WaitForScreen(session.BeforeLaunch())) << "something was drawn";
}
