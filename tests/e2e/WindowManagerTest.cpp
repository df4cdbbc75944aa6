// Under a real window manager the frame is its own: a press on the title bar
// is not a press on the client.
#include <gtest/gtest.h>

#include <chrono>

#include "harness/Eventually.h"
#include "harness/Harness.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

// Whether the screen came to show the same for a while, as after a frame redraw.
bool WaitUntilStill(const StreicherSession& session) {
    Image previous = session.Shot();
    int still = 0;
    return Eventually(
        [&] {
            Image now = session.Shot();
            still = now == previous ? still + 1 : 0;
            previous = std::move(now);
            return still == 3;
        },
        5s, 50ms);
}

}  // namespace

TEST(UnderOpenbox, APressOnTheTitleBarDoesNotStopTheDisc) {
    SessionOptions options;
    options.WindowManager = true;
    StreicherSession session(options);
    const auto extents = LongProperty(session.X(), session.MainWindow(), "_NET_FRAME_EXTENTS");
    ASSERT_TRUE(extents && extents->size() == 4) << "openbox gave the window no frame";
    const long titleHeight = (*extents)[2];
    ASSERT_GT(titleHeight, 4);
    const Rect client = session.Client();
    const Point title{(client.Left + client.Right) / 2, client.Top - static_cast<int>(titleHeight) / 2};

    // The first press focuses the window, which repaints the frame: let that
    // settle before the screen is taken as the one before the launch.
    session.PressAt(title);
    ASSERT_TRUE(WaitUntilStill(session)) << "the frame did not settle";
    session.Rebase();

    session.LaunchMovingDisc();
    session.PressAt(title);
    EXPECT_GT(session.WatchDisc(500ms, TickArea(session.Primary())).size(), 4u) << "the title bar press stopped it";
    session.PressClient();
    EXPECT_TRUE(session.WaitForScreen(session.BeforeLaunch())) << "a press on the client did not stop it";
}
