#include <gtest/gtest.h>

#include <chrono>

#include "MessagePump.h"
#include "platform/Timer.h"

namespace {

using namespace std::chrono_literals;

TEST(Win32Timer, TicksThroughTheMessageLoopUntilItsOwnHandlerStopsIt) {
    platform::TTimer timer;
    timer.Interval = 10ms;
    int ticks = 0;
    timer.OnTimer = [&](platform::TObject*) {
        if (++ticks == 3) {
            timer.SetEnabled(false);
        }
    };
    timer.SetEnabled(true);
    RunMessagesFor(500ms);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(timer.Enabled());

    timer.SetEnabled(true);
    RunMessagesFor(200ms);
    EXPECT_GE(ticks, 4) << "a restarted timer does not tick";
}

}  // namespace
