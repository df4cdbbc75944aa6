// The program under GNOME's Mutter on Wayland, on its own and as GNOME Shell,
// on Mutter's Xwayland: the disc shown by the X overlay over what Mutter's
// screen cast shows beneath it, a Wayland-native window repainting beneath;
// judged on frames of a screen cast of the test's own.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "HostileBus.h"
#include "harness/Eventually.h"
#include "harness/Harness.h"
#include "harness/MutterSession.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

// Mutter's stream nodes: the test's own tap, and the program's while it casts.
bool CastNodesComeTo(const HeadlessMutter& mutter, int nodes, std::chrono::milliseconds limit) {
    return Eventually([&] { return mutter.CastNodes() == nodes; }, limit, 20ms);
}

// The windows other than the program's, the test's and Mutter's own, by name.
std::vector<std::pair<Window, std::string>> Boxes(const XConnection& x) {
    std::vector<std::pair<Window, std::string>> boxes;
    for (auto& named : ViewableNamedWindows(x)) {
        if (named.second != "Streicher" && named.second != "pattern" && !named.second.starts_with("mutter")) {
            boxes.push_back(std::move(named));
        }
    }
    return boxes;
}

// Clicks Sauron until the program shows a box, and gives whether it did.
// Mutter at times drops the first press on a window that it has just shown
// or given the focus back to. A launch gives its box within a second here
// (half a second for the session bus): a click with no box after three never
// reached the program, and is given again.
bool ClickSauronForABox(MutterSession& session, std::vector<std::pair<Window, std::string>>& boxes) {
    return Eventually(
        [&] {
            session.ClickSauron();
            return Eventually([&] { return !(boxes = Boxes(session.X())).empty(); }, 3s);
        },
        9s, 0ms);
}

// Each test once on each of GNOME's desktops that is installed.
class GnomeTest : public ::testing::TestWithParam<GnomeDesktop> {
protected:
    void SetUp() override {
        if (const auto missing = Missing(GetParam())) {
            GTEST_SKIP() << *missing;
        }
    }
    MutterSessionOptions On(MutterSessionOptions options = {}) const {
        options.Desktop = GetParam();
        return options;
    }
};

std::string DesktopName(const ::testing::TestParamInfo<GnomeDesktop>& info) {
    return Name(info.param);
}

class MutterOverlay : public GnomeTest {};

// The pixels of the top rows of a shot, where GNOME Shell's top bar stands,
// that differ from those of reference outside the box.
int TopBarChanges(const Image& reference, const Image& shot, const Rect& box) {
    constexpr int TopBarRows = 24;
    int changed = 0;
    for (int y = 0; y < TopBarRows; ++y) {
        for (int x = 0; x < reference.Area.Width(); ++x) {
            const Point p{x, y};
            changed += !box.Contains(p) && reference.At(p) != shot.At(p);
        }
    }
    return changed;
}
class MutterCannotShow : public GnomeTest {};

}  // namespace

TEST_P(MutterOverlay, OneCleanDiscOverTheRepaintingWaylandWindowAndAStopEndsTheCastAndRestoresTheScreen) {
    MutterSession session(On());
    EXPECT_EQ(session.Mutter().CastNodes(), 1) << "the program casts before any launch";
    const auto launched = std::chrono::steady_clock::now();
    session.ClickSauron();
    const Image first = session.WaitForChange(session.BeforeLaunch(), 5s);
    const auto firstDisc = std::chrono::steady_clock::now() - launched;
    EXPECT_TRUE(IsOneDisc(CompareForDisc(session.BeforeLaunch(), first), LaunchArea(session.Primary())));
    EXPECT_EQ(session.Mutter().CastNodes(), 2) << "the program's disc is not shown through a cast of its own";

    const DiscWatch watch = session.Watch(2000ms, TickArea(session.Primary()));
    std::printf("clean shots %d of %d, %zu places, first disc after %lld ms\n", watch.Clean, watch.Shots,
                watch.Boxes.size(),
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(firstDisc).count()));
    EXPECT_GE(watch.Clean * 100, watch.Shots * 95) << watch.FirstFault;

    session.PressClient();
    EXPECT_TRUE(session.WaitForScreen(session.BeforeLaunch())) << "the stop did not restore the screen";
    EXPECT_TRUE(CastNodesComeTo(session.Mutter(), 1, 3s)) << "the cast outlived the stop that hid the disc";
    // A press that shows the still disc again casts again.
    session.PressClient();
    const Image shown = session.WaitForChange(session.BeforeLaunch(), 5s);
    EXPECT_TRUE(IsOneDisc(CompareForDisc(session.BeforeLaunch(), shown), TickArea(session.Primary())));
    EXPECT_EQ(session.Mutter().CastNodes(), 2);
}

// A desktop must not take the overlay, which stands over the whole screen,
// for a fullscreen window: GNOME Shell would hide its top bar, and with it
// the screen-sharing indicator, for as long as the program runs. (A window
// maximized on the monitor keeps GNOME Shell from taking any window above it
// for a fullscreen one: none is.)
TEST(GnomeShellTopBar, ShowsAsBeforeTheProgramWhileTheDiscRunsAndAfterAStop) {
    if (const auto missing = Missing(GnomeDesktop::Shell)) {
        GTEST_SKIP() << *missing;
    }
    MutterSession session({.Output = {1280, 720}, .Desktop = GnomeDesktop::Shell, .WaylandWindow = false});
    EXPECT_EQ(TopBarChanges(session.BeforeProgram(), session.BeforeLaunch(), {}), 0)
        << "the top bar changed when the program's window showed";
    session.ClickSauron();
    session.WaitForChange(session.BeforeLaunch());
    const auto end = std::chrono::steady_clock::now() + 2s;
    int shots = 0;
    while (std::chrono::steady_clock::now() < end) {
        const Image shot = session.Shot();
        // Where the shot shows one clean disc, it may stand over the bar.
        const DiscView view = CompareForDisc(session.BeforeLaunch(), shot);
        const Rect disc = IsOneDisc(view, TickArea(session.Primary())) ? view.Box : Rect{};
        ASSERT_EQ(TopBarChanges(session.BeforeProgram(), shot, disc), 0)
            << "shot " << shots << ": the top bar changed beside the disc";
        ++shots;
    }
    session.PressClient();
    EXPECT_TRUE(session.WaitForScreen(session.BeforeLaunch())) << "the stop did not restore the screen";
    EXPECT_EQ(TopBarChanges(session.BeforeProgram(), session.Shot(), {}), 0) << "the top bar changed after the stop";
}

TEST_P(MutterOverlay, AStoppedMutterStopsNoTurnOfTheProgram) {
    MutterSession session(On());
    session.LaunchMovingDisc();
    kill(session.Mutter().MutterPid(), SIGSTOP);
    std::this_thread::sleep_for(2s);
    // The program still answers: a press stops the disc, and a close ends it,
    // all while Mutter sleeps.
    const auto asked = std::chrono::steady_clock::now();
    session.PressClient();
    SendDeleteWindow(session.X(), session.MainWindow());
    const auto ended = session.Program().WaitFor(3s);
    const auto took = std::chrono::steady_clock::now() - asked;
    kill(session.Mutter().MutterPid(), SIGCONT);
    ASSERT_TRUE(ended.has_value()) << "the program hung on the stopped Mutter";
    EXPECT_TRUE(ExitedWith(0, *ended));
    std::printf("with Mutter stopped for 2 s, a press and a close ended the program in %lld ms\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
}

TEST_P(MutterCannotShow, WithoutPipeWireALaunchShowsTheBoxWithMuttersReasonAndTheProgramRunsOn) {
    MutterSession session(On({.PipeWire = false}));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("launch " + std::to_string(round + 1));
        std::vector<std::pair<Window, std::string>> boxes;
        ASSERT_TRUE(ClickSauronForABox(session, boxes))
            << "no error box; stderr:\n" << session.Program().StandardError();
        // Told once: no second box follows the first.
        std::this_thread::sleep_for(300ms);
        ASSERT_EQ(Boxes(session.X()).size(), 1u);
        EXPECT_EQ(boxes.front().second, "streicher");
        SendDeleteWindow(session.X(), boxes.front().first);
        ASSERT_TRUE(Eventually([&] { return !WindowIsViewable(session.X(), boxes.front().first); }, 5s));
        // Mutter hands the focus back to the program's window before it
        // passes presses on to it again.
        EXPECT_TRUE(Eventually(
            [&] {
                const auto active = LongProperty(session.X(), session.X().Root(), "_NET_ACTIVE_WINDOW");
                return active && !active->empty() && static_cast<Window>(active->front()) == session.MainWindow();
            },
            5s));
        ASSERT_TRUE(session.Program().Running());
        EXPECT_TRUE(WindowIsViewable(session.X(), session.MainWindow()));
    }
}

// A session bus that takes the program's connection and never greets it:
// sd-bus's own wait for the greeting is 90 s, the launch's for Mutter 0.5 s.
TEST_P(MutterCannotShow, ABusThatNeverGreetsGivesTheBoxAndTheProgramAnswersAllAlong) {
    for (const auto plays : {HostileBus::Plays::Silent, HostileBus::Plays::NoHello}) {
        HostileBus hostile(plays);
        MutterSession session(On({.PipeWire = false, .ProgramBus = hostile.Address()}));
        std::vector<std::pair<Window, std::string>> boxes;
        ASSERT_TRUE(ClickSauronForABox(session, boxes))
            << "no error box; stderr:\n" << session.Program().StandardError();
        SendDeleteWindow(session.X(), boxes.front().first);
        ASSERT_TRUE(Eventually([&] { return !WindowIsViewable(session.X(), boxes.front().first); }, 5s));

        // A SIGTERM while the next launch asks the bus ends the program at once.
        session.ClickSauron();
        session.Program().Kill(SIGTERM);
        const auto ended = session.Program().WaitFor(5s);
        ASSERT_TRUE(ended.has_value()) << "a SIGTERM waited for the bus";
        EXPECT_TRUE(ExitedWith(0, *ended));
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, MutterOverlay, ::testing::Values(GnomeDesktop::Mutter, GnomeDesktop::Shell),
                         DesktopName);
INSTANTIATE_TEST_SUITE_P(Desktops, MutterCannotShow, ::testing::Values(GnomeDesktop::Mutter, GnomeDesktop::Shell),
                         DesktopName);
