// A reader's end, told once and from the loop.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backends/overlay/FailOnce.h"
#include "PollLoop.h"

using namespace std::chrono_literals;

TEST(FailOnce, TellsTheFirstReasonOnceFromTheLoop) {
    PollLoop loop;
    std::vector<std::string> told;
    overlay::FailOnce failure(loop, [&](const std::string& reason) { told.push_back(reason); });
    EXPECT_FALSE(failure.Failed());
    EXPECT_TRUE(failure.Fail("first"));
    EXPECT_FALSE(failure.Fail("second"));
    EXPECT_TRUE(failure.Failed());
    // Fail only arranges for the telling, so its caller can finish its own work before the handler
    // runs, which happens in a later turn of the loop.
    EXPECT_TRUE(told.empty()) << "told from within Fail";
    loop.TurnUntil([&] { return !told.empty(); }, 1s);
    failure.Fail("third");
    // Gives a wrongly queued "second" or "third" a turn in which to show up before the list is
    // compared.
    loop.Turn(10ms);
    EXPECT_EQ(told, std::vector<std::string>{"first"});
}

TEST(FailOnce, TheOwnerMayEndItWhileItTells) {
    PollLoop loop;
    bool told = false;
    std::unique_ptr<overlay::FailOnce> failure;
    failure = std::make_unique<overlay::FailOnce>(loop, [&](const std::string&) {
        told = true;
        // Destroys the FailOnce while its own handler is being called, so it must not touch its
        // members after that call. The loop's count of zero below shows that its watch went with
        // it.
        failure.reset();
    });
    failure->Fail("gone");
    loop.TurnUntil([&] { return told; }, 1s);
    EXPECT_TRUE(told);
    EXPECT_EQ(loop.Live(), 0u);
}
