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
    mask::ReaderEvents events;
    events.Arrived = [](const mask::Read&) {};
    events.Failed = [&](const std::string& reason) { failures.push_back(reason); };
    wayland::ScreencopyReader reader(loop, std::move(events), wayland::MonitorOnXwayland{"XWAYLAND0", {0, 0, 320, 240}});

    sway.reset();
    reader.Request({10, 10, 50, 50});
    EXPECT_TRUE(failures.empty()) << "told from within the request: " << failures.front();
    EXPECT_TRUE(loop.TurnUntil([&] { return !failures.empty(); }, 2s));
    loop.Turn(50ms);
    EXPECT_EQ(failures.size(), 1u);
}
