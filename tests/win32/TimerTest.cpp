/*
 * Runs a real timer through the message loop; its ticks arrive only while messages are dispatched.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "MessagePump.h"
#include "platform/Timer.h"

namespace {

using namespace std::chrono_literals;

// Stops its timer on the third tick.
class ThreeTicks : public platform::TObject {
public:
    explicit ThreeTicks(platform::TTimer& timer) : timer_(timer) {}
    void Tick(platform::TObject*) {
        // Tests for exactly 3, so after a restart the count goes on to 4 and beyond without
        // stopping the timer again.
        if (++Ticks == 3) {
            timer_.SetEnabled(false);
        }
    }
    int Ticks = 0;

private:
    platform::TTimer& timer_;
};

TEST(Win32Timer, TicksThroughTheMessageLoopUntilItsOwnHandlerStopsIt) {
    platform::TTimer timer;
    timer.Interval = 10ms;
    ThreeTicks handler(timer);
    int& ticks = handler.Ticks;
    timer.OnTimer = {handler, &ThreeTicks::Tick};
    timer.SetEnabled(true);
    // Leaves time for far more than three ticks of 10 ms, so a count of 3 shows that the stop
    // held.
    RunMessagesFor(500ms);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(timer.Enabled());

    timer.SetEnabled(true);
    RunMessagesFor(200ms);
    EXPECT_GE(ticks, 4) << "a restarted timer does not tick";
}

}  // namespace
