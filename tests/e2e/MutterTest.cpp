// The program under GNOME's Mutter on Wayland, on Mutter's Xwayland: the disc
// shown by the X overlay over what Mutter's screen cast shows beneath it, a
// Wayland-native window repainting beneath; judged on frames of a screen
// cast of the test's own.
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

}  // namespace

TEST(MutterOverlay, OneCleanDiscOverTheRepaintingWaylandWindowAndAStopEndsTheCastAndRestoresTheScreen) {
    MutterSession session;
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

TEST(MutterOverlay, AStillDiscFollowsWhatChangesBeneathItAndAPressAtItsCentreReachesTheWindowBeneath) {
    MutterSession session;
    session.LaunchMovingDisc();
    session.PressClient();
    ASSERT_TRUE(session.WaitForScreen(session.BeforeLaunch()));
    session.ChangeBeneath();
    const Image otherScene = session.StillShot();
    session.ChangeBeneath();
    ASSERT_TRUE(session.WaitForScreen(session.BeforeLaunch()));

    session.PressClient();
    const DiscView still = CompareForDisc(session.BeforeLaunch(), session.WaitForChange(session.BeforeLaunch()));
    ASSERT_TRUE(IsOneDisc(still, TickArea(session.Primary())));
    session.ChangeBeneath();
    EXPECT_TRUE(Eventually([&] { return IsOneDisc(CompareForDisc(otherScene, session.Shot()), still.Box); }, 5s))
        << "the still disc kept inverting the old picture";

    // The X window beneath moved under the disc's centre, above the program's.
    const auto centre = DiscCentre(still);
    ASSERT_TRUE(centre.has_value());
    ASSERT_TRUE(session.PutBeneathAt(*centre));
    session.BeneathPressed();
    ClickAt(session.X(), *centre);
    EXPECT_TRUE(Eventually([&] { return session.BeneathPressed(); }, 3s))
        << "the press at the disc's centre did not reach the window beneath";
}

TEST(MutterOverlay, AStoppedMutterStopsNoTurnOfTheProgram) {
    MutterSession session;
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

TEST(MutterCannotShow, WithoutPipeWireALaunchShowsTheBoxWithMuttersReasonAndTheProgramRunsOn) {
    MutterSession session({.PipeWire = false});
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("launch " + std::to_string(round + 1));
        session.ClickSauron();
        std::vector<std::pair<Window, std::string>> boxes;
        ASSERT_TRUE(Eventually([&] { return !(boxes = Boxes(session.X())).empty(); }, 5s))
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
TEST(MutterCannotShow, ABusThatNeverGreetsGivesTheBoxAndTheProgramAnswersAllAlong) {
    for (const auto plays : {HostileBus::Plays::Silent, HostileBus::Plays::NoHello}) {
        HostileBus hostile(plays);
        MutterSession session({.PipeWire = false, .ProgramBus = hostile.Address()});
        session.ClickSauron();
        std::vector<std::pair<Window, std::string>> boxes;
        ASSERT_TRUE(Eventually([&] { return !(boxes = Boxes(session.X())).empty(); }, 10s))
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
