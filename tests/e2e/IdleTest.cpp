// The program at rest: its main thread sleeps until something happens to it.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "harness/Eventually.h"
#include "harness/Harness.h"
#include "harness/WakeUps.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

long WakeUpsOver(pid_t process, std::chrono::milliseconds duration) {
    const long before = MainThreadWakeUps(process);
    std::this_thread::sleep_for(duration);
    return MainThreadWakeUps(process) - before;
}

}  // namespace

// A pointer that rests on the button is still a pointer at rest: the button
// may light up, but nothing may keep asking where the pointer is.
TEST(Idle, SleepsWithThePointerRestingOnTheButton) {
    StreicherSession session;
    const pid_t process = WindowProcess(session);
    MovePointer(session.X(), session.SauronCentre());
    // The start and the pointer's arrival take their wake-ups; then none come.
    long lastSecond = 0;
    ASSERT_TRUE(Eventually([&] { return (lastSecond = WakeUpsOver(process, 1s)) == 0; }, 30s, 0ms))
        << lastSecond << " wake-ups in the last second";
    EXPECT_EQ(WakeUpsOver(process, 3s), 0);
}
