// The program under GNOME's Mutter on Wayland, on Mutter's Xwayland: the disc
// shown by the X overlay over what Mutter's screen cast shows beneath it, a
// Wayland-native window repainting beneath; judged on frames of a screen
// cast of the test's own.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "harness/Harness.h"
#include "harness/MutterSession.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

// Mutter's stream nodes: the test's own tap, and the program's while it casts.
bool CastNodesComeTo(const HeadlessMutter& mutter, int nodes, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (mutter.CastNodes() != nodes) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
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
