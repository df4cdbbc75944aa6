// The wlroots reader on its own, against sway, in an event loop the test
// turns.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "backends/wayland/ScreencopyReader.h"
#include "harness/HeadlessCompositor.h"
#include "PollLoop.h"

using namespace e2e;
using namespace std::chrono_literals;

// A compositor gone before a request: the request cannot be sent, and the
// reader says so from the loop, not from within the request.
TEST(ScreencopyReader, AFailureToSendARequestIsToldFromTheLoop) {
    if (!CompositorInstalled(WaylandCompositor::Sway)) {
        GTEST_SKIP() << "sway is not installed";
    }
    auto sway = std::make_unique<HeadlessCompositor>(WaylandCompositor::Sway, ScreenSize{320, 240});
    for (const std::string& assignment : sway->ClientEnvironment()) {
        const auto equals = assignment.find('=');
        setenv(assignment.substr(0, equals).c_str(), assignment.substr(equals + 1).c_str(), 1);
    }
    PollLoop loop;
    std::vector<std::string> failures;
    overlay::ReaderEvents events;
    events.Arrived = [](const overlay::Read&) {};
    events.Failed = [&](const std::string& reason) { failures.push_back(reason); };
    wayland::ScreencopyReader reader(loop, std::move(events), wayland::MonitorOnXwayland{"XWAYLAND0", {0, 0, 320, 240}});

    sway.reset();
    reader.Request({10, 10, 50, 50});
    EXPECT_TRUE(failures.empty()) << "told from within the request: " << failures.front();
    EXPECT_TRUE(loop.TurnUntil([&] { return !failures.empty(); }, 2s));
    loop.Turn(50ms);
    EXPECT_EQ(failures.size(), 1u);
}

// The owner asks for its next box from within the answer to the last: the
// box is read once the answer's pixels are handed over.
TEST(ScreencopyReader, ABoxAskedForFromWithinArrivedIsReadNext) {
    if (!CompositorInstalled(WaylandCompositor::Sway)) {
        GTEST_SKIP() << "sway is not installed";
    }
    HeadlessCompositor sway(WaylandCompositor::Sway, ScreenSize{320, 240});
    for (const std::string& assignment : sway.ClientEnvironment()) {
        const auto equals = assignment.find('=');
        setenv(assignment.substr(0, equals).c_str(), assignment.substr(equals + 1).c_str(), 1);
    }
    PollLoop loop;
    std::vector<mask::Box> areas;
    std::vector<std::string> failures;
    std::unique_ptr<wayland::ScreencopyReader> reader;
    overlay::ReaderEvents events;
    events.Arrived = [&](const overlay::Read& read) {
        areas.push_back(read.Area);
        if (areas.size() == 1) {
            reader->Request({200, 150, 260, 210});
        }
    };
    events.Failed = [&](const std::string& reason) { failures.push_back(reason); };
    reader = std::make_unique<wayland::ScreencopyReader>(loop, std::move(events),
                                                         wayland::MonitorOnXwayland{"XWAYLAND0", {0, 0, 320, 240}});

    reader->Request({10, 10, 50, 50});
    ASSERT_TRUE(loop.TurnUntil([&] { return areas.size() >= 2 || !failures.empty(); }, 5s)) << areas.size();
    ASSERT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ(areas[0].United({10, 10, 50, 50}), areas[0]);
    EXPECT_EQ(areas[1].United({200, 150, 260, 210}), areas[1]) << "the box asked for within Arrived was not read";
    loop.Turn(100ms);
    EXPECT_EQ(areas.size(), 2u) << "read more than was asked for";
}
