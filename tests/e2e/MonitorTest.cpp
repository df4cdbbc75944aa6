// Two monitors on one X screen: the program's screen is the primary one, which
// need not start at the root's origin.
#include <X11/extensions/randr.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "harness/Harness.h"
#include "harness/RequestLog.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

// Monitors holds one string per monitor in the form xrandr --setmonitor takes: name, width/mm x
// height/mm + offsets, outputs, with an asterisk marking the primary. Primary is the starred
// string written out as left, top, right, bottom, so the two must be changed together: 800 by 600
// at +600+0 gives {600, 0, 1400, 600}.
struct Layout {
    const char* Name;
    ScreenSize Screen;
    std::vector<std::string> Monitors;
    Rect Primary;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Layout. Without it a failure would print the parameter as raw bytes.
void PrintTo(const Layout& layout, std::ostream* out) {
    *out << layout.Name;
}

class TwoMonitors : public ::testing::TestWithParam<Layout> {};

}  // namespace

TEST_P(TwoMonitors, TheWindowIsCentredAndTheDiscStaysOnThePrimary) {
    const Layout& layout = GetParam();
    SessionOptions options;
    options.Screen = layout.Screen;
    options.Monitors = layout.Monitors;
    StreicherSession session(options);
    // Fatal, because the expected centre and disc area below are worked out from layout.Primary.
    ASSERT_EQ(session.Primary(), layout.Primary) << "the test's own reading of the monitors";
    const Rect client = session.Client();
    // The midpoints may differ by 2 pixels, which leaves room for halving odd sizes. With the
    // primary on the right the centre is (600 + 1400) / 2 = 1000, while the centre of the whole
    // screen would be 700.
    EXPECT_NEAR((client.Left + client.Right) / 2, (layout.Primary.Left + layout.Primary.Right) / 2, 2);
    EXPECT_NEAR((client.Top + client.Bottom) / 2, (layout.Primary.Top + layout.Primary.Bottom) / 2, 2);

    session.LaunchMovingDisc();
    EXPECT_GT(session.WatchDisc(1500ms, TickArea(layout.Primary)).size(), 10u);
}

// One layout shifts the primary along x and the other along y, so an offset forgotten on either
// axis shows. The screen is just large enough for both monitors, as in 600 + 800 = 1400. The names
// given by the lambda become part of the test names, so they may hold no blanks or hyphens.
INSTANTIATE_TEST_SUITE_P(
    PrimaryAwayFromTheOrigin, TwoMonitors,
    ::testing::Values(Layout{"PrimaryOnTheRight",
                             {1400, 600},
                             {"Left 600/150x600/150+0+0 none", "*Right 800/200x600/150+600+0 none"},
                             {600, 0, 1400, 600}},
                      Layout{"PrimaryBelow",
                             {640, 960},
                             {"Upper 640/160x480/120+0+0 none", "*Lower 640/160x480/120+0+480 none"},
                             {0, 480, 640, 960}}),
    [](const ::testing::TestParamInfo<Layout>& info) { return std::string(info.param.Name); });

namespace {

// Just the monitors vary here. The test body fixes the screen and the expected rectangle, so each
// entry must put a 51 by 51 monitor at the origin.
struct Edge {
    const char* Name;
    std::vector<std::string> Monitors;
};

void PrintTo(const Edge& edge, std::ostream* out) {
    *out << edge.Name;
}

class AtTheEdge : public ::testing::TestWithParam<Edge> {};

}  // namespace

// A monitor 51 pixels square puts every launch at (25, 25) and every tick at
// (31, 31): each disc reaches past its right and lower edges, where the
// monitor beside it and the rest of the screen lie. Where no monitor is
// primary, the first one the server lists is the program's.
TEST_P(AtTheEdge, TheDiscIsClippedToTheProgramsMonitor) {
    SessionOptions options;
    // The widths 51 + 149 fill the 200 columns, while rows 51 to 120 beneath the small monitor
    // belong to no monitor.
    options.Screen = {200, 120};
    options.Monitors = GetParam().Monitors;
    StreicherSession session(options);
    const Rect small{0, 0, 51, 51};
    ASSERT_EQ(session.Primary(), small) << "the test's own reading of the monitors";

    session.TapKey(XK_space);
    int discs = 0;
    const auto end = std::chrono::steady_clock::now() + 400ms;
    while (std::chrono::steady_clock::now() < end) {
        const DiscView view = CompareForDisc(session.BeforeLaunch(), session.Shot());
        ASSERT_TRUE(small.Contains(view.Box)) << view.Box << " reaches beyond the monitor " << small;
        discs += view.Blank() ? 0 : 1;
    }
    // Without this count a run in which no disc appeared would pass the check above.
    EXPECT_GT(discs, 0) << "no disc was seen";
}

INSTANTIATE_TEST_SUITE_P(
    SmallMonitorFirst, AtTheEdge,
    ::testing::Values(Edge{"Primary", {"*Small 51/13x51/13+0+0 none", "Next 149/37x120/30+51+0 none"}},
                      Edge{"NoneIsPrimary", {"Small 51/13x51/13+0+0 none", "Next 149/37x120/30+51+0 none"}}),
    [](const ::testing::TestParamInfo<Edge>& info) { return std::string(info.param.Name); });

namespace {

// The primary monitor as it is at the first launch, and as the user makes it
// before the next.
struct Change {
    const char* Name;
    ScreenSize Screen;
    // Both strings must name the monitor Main, which is the name the test deletes between the
    // launches.
    std::string Before;
    std::string After;
    Rect OldPrimary;
    Rect NewPrimary;
};

void PrintTo(const Change& change, std::ostream* out) {
    *out << change.Name;
}

class MonitorChange : public ::testing::TestWithParam<Change> {};

}  // namespace

TEST_P(MonitorChange, TheNextLaunchWorksOnThePrimaryAsItIsThen) {
    const Change& change = GetParam();
    SessionOptions options;
    options.Screen = change.Screen;
    options.Monitors = {change.Before};
    StreicherSession session(options);
    ASSERT_EQ(session.Primary(), change.OldPrimary);
    session.LaunchMovingDisc();
    session.PressClient();
    // The first disc has to be gone before the monitor changes, so that the second launch starts
    // from a screen without one.
    ASSERT_TRUE(session.WaitForScreen(session.BeforeLaunch()));

    ChildOptions onServer;
    onServer.Set = {"DISPLAY=" + session.Server().DisplayName()};
    RunCommand({"xrandr", "--delmonitor", "Main"}, onServer);
    std::vector<std::string> add = {"xrandr", "--setmonitor"};
    // Each word becomes an argument of its own, as a shell would split it: name, geometry and
    // output list.
    std::istringstream words(change.After);
    for (std::string word; words >> word;) {
        add.push_back(word);
    }
    RunCommand(add, onServer);
    session.Rebase();
    ASSERT_EQ(session.Primary(), change.NewPrimary);

    session.LaunchMovingDisc();
    // In the Moved case the old and new monitors share no pixel, so a launch still using the old
    // one falls outside this area.
    EXPECT_GT(session.WatchDisc(1000ms, TickArea(change.NewPrimary)).size(), 5u);
}

INSTANTIATE_TEST_SUITE_P(
    BetweenLaunches, MonitorChange,
    ::testing::Values(Change{"Moved",
                             {1600, 600},
                             "*Main 800/200x600/150+0+0 none",
                             "*Main 800/200x600/150+800+0 none",
                             {0, 0, 800, 600},
                             {800, 0, 1600, 600}},
                      Change{"Grown",
                             {1600, 1200},
                             "*Main 400/100x300/75+0+0 none",
                             "*Main 1600/400x1200/300+0+0 none",
                             {0, 0, 400, 300},
                             {0, 0, 1600, 1200}}),
    [](const ::testing::TestParamInfo<Change>& info) { return std::string(info.param.Name); });

// A launch looks at the monitors once: one RandR query, whatever it then
// needs of the primary monitor. The screen's changes are asked for once.
TEST(Monitors, EachLaunchAsksRandROnce) {
    StreicherSession session;
    int opcode = 0;
    int event = 0;
    int error = 0;
    // The server assigns the major opcode of an extension at run time, so it is asked for here and
    // handed to the log.
    ASSERT_TRUE(XQueryExtension(session.X().Get(), "RANDR", &opcode, &event, &error));
    const RequestLog log(session.Server().DisplayName(), {static_cast<std::uint8_t>(opcode)});
    session.ClickSauron();
    session.WaitForChange(session.BeforeLaunch());
    // These two presses fall within the logged stretch too, so the total of 2 leaves no room for a
    // query of theirs.
    session.PressClient();
    session.PressClient();
    session.ClickSauron();
    std::this_thread::sleep_for(200ms);
    int asked = 0;
    int followed = 0;
    for (const LoggedRequest& request : log.Requests()) {
        // The test has X connections of its own, so requests are matched to the client that owns
        // the program's window.
        if (IsOwnedBy(session.MainWindow(), request.ClientBase)) {
            (request.Bytes.at(1) == X_RRSelectInput ? followed : asked) += 1;
        }
    }
    EXPECT_EQ(asked, 2) << "RandR requests in two launches";
    EXPECT_LE(followed, 1);
}
