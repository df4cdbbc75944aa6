// The native program's timer: as the kernel holds it, and its pace while X
// input floods the event loop it shares.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "harness/Harness.h"
#include "harness/TimerFd.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

// The interval of the program's one timerfd, as the kernel holds it.
std::string TimerInterval(pid_t pid) {
    const auto interval = TimerFdField(pid, "it_interval");
    return interval ? interval->substr(interval->find('(')) : "no timer";
}

}  // namespace

TEST(NativeTimer, TicksEveryFiftyMilliseconds) {
    StreicherSession session;
    session.LaunchMovingDisc();
    // Seconds and nanoseconds.
    EXPECT_EQ(TimerInterval(session.Program().Pid()), "(0, 50000000)");
}

TEST(NativeTimer, KeepsTheDiscMovingThroughAFloodOfPointerMotion) {
    StreicherSession session;
    session.LaunchMovingDisc();
    // Several clients sending pointer motion to the window as fast as the
    // server takes it, none waiting for an answer: the program's queue of
    // events never runs dry.
    std::atomic<bool> flooding = true;
    const auto flood = [&] {
        const XConnection x(session.Server().DisplayName());
        XEvent motion{};
        motion.xmotion.type = MotionNotify;
        motion.xmotion.window = session.MainWindow();
        motion.xmotion.same_screen = True;
        for (int step = 0; flooding; ++step) {
            motion.xmotion.x = 5 + step % 20;
            motion.xmotion.y = 5;
            XSendEvent(x.Get(), session.MainWindow(), False, PointerMotionMask, &motion);
        }
        x.Sync();
    };
    std::vector<std::thread> flooders;
    for (int client = 0; client < 8; ++client) {
        flooders.emplace_back(flood);
    }
    const auto boxes = session.WatchDisc(1500ms, TickArea(session.Primary()));
    flooding = false;
    for (std::thread& flooder : flooders) {
        flooder.join();
    }
    // 30 ticks are due; a starved timer shows a handful.
    EXPECT_GE(boxes.size(), 15u);
}
