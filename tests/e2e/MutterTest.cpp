// The program under GNOME's Mutter on Wayland, on Mutter's Xwayland, where
// Mutter cannot cast the screen: the box, and the program runs on.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "harness/Eventually.h"
#include "harness/Harness.h"
#include "harness/MutterSession.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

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
