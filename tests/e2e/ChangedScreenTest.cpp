// The screen changes under a running disc: RandR shrinks the root, as a
// display's settings do, or another client frees what the disc is drawn
// with. The program follows the screen as it is now, as a launch would, or
// says once that it cannot: a failure that comes back at every tick must not
// become a box at every tick, which the user could never get out of.
#include <X11/Xproto.h>
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "harness/Eventually.h"
#include "harness/ForeignResources.h"
#include "harness/Harness.h"
#include "harness/RequestLog.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

constexpr Rect Shrunk{0, 0, 800, 600};

Image Cropped(const Image& image, const Rect& area) {
    Image part{area, {}};
    for (int y = area.Top; y < area.Bottom; ++y) {
        for (int x = area.Left; x < area.Right; ++x) {
            part.Pixels.push_back(image.At({x, y}));
        }
    }
    return part;
}

// Whether the disc lies across the shrunk screen's right or bottom edge, a
// few pixels on either side, and clear of the program's window, which the
// server repaints after a change of size (on the root, a repaint under the
// disc leaves an inverted patch, as it should).
bool AcrossTheEdge(const Rect& disc, const Rect& window) {
    constexpr int Margin = 8;
    const bool acrossRight = disc.Left < Shrunk.Right - Margin && disc.Right > Shrunk.Right + Margin &&
                             disc.Bottom <= Shrunk.Bottom;
    const bool acrossBottom = disc.Top < Shrunk.Bottom - Margin && disc.Bottom > Shrunk.Bottom + Margin &&
                              disc.Right <= Shrunk.Right;
    const Rect nearWindow{window.Left - 40, window.Top - 40, window.Right + 40, window.Bottom + 40};
    return (acrossRight || acrossBottom) && nearWindow.Intersection(disc).Empty();
}

// Launches until the disc runs across the shrunk screen's edge: beyond it,
// it can only be read from the screen as it was; inside, it must be seen.
void LaunchAcrossTheEdge(StreicherSession& session) {
    const Rect window = session.Client();
    for (int attempt = 0; attempt < 4; ++attempt) {
        session.LaunchMovingDisc();
        const auto across = [&] {
            const DiscView view = CompareForDisc(session.BeforeLaunch(), session.Shot());
            return !view.Blank() && AcrossTheEdge(view.Box, window);
        };
        if (Eventually(across, 3s, 0ms)) {
            return;
        }
        session.PressClient();
        ASSERT_TRUE(session.WaitForScreen(session.BeforeLaunch())) << "the stop did not erase the disc";
    }
    FAIL() << "the disc never came across the edge of " << Shrunk;
}

// The program's windows besides its main one, each answered with a close
// at once, as a user would to get on; how many came up over the time.
class BoxCounter {
public:
    explicit BoxCounter(const StreicherSession& session) : session_(session) {}
    void Answer() {
        for (const auto& [window, name] : ViewableNamedWindows(session_.X())) {
            if (window != session_.MainWindow() && boxes_.insert(window).second) {
                SendDeleteWindow(session_.X(), window);
            }
        }
    }
    std::size_t AnsweredFor(std::chrono::milliseconds duration) {
        const auto end = std::chrono::steady_clock::now() + duration;
        while (std::chrono::steady_clock::now() < end) {
            Answer();
            std::this_thread::sleep_for(10ms);
        }
        return boxes_.size();
    }

private:
    const StreicherSession& session_;
    std::set<Window> boxes_;
};

class ResizedScreen : public ::testing::TestWithParam<CompositorKind> {};

}  // namespace

TEST_P(ResizedScreen, TheRunningDiscFollowsTheShrunkRootAndTheNextLaunchRunsInIt) {
    SessionOptions options;
    options.Screen = {1024, 768};
    options.ResizableRoot = true;
    options.Wallpaper = true;
    options.Compositor = GetParam();
    StreicherSession session(options);
    ASSERT_NO_FATAL_FAILURE(LaunchAcrossTheEdge(session));
    const Image beneath = Cropped(session.BeforeLaunch(), Shrunk);
    ChildOptions onServer;
    onServer.Set = {"DISPLAY=" + session.Server().DisplayName()};
    RunCommand({"xrandr", "-s", "800x600"}, onServer);
    ASSERT_EQ(session.X().Size().Width, Shrunk.Width());
    // The server repaints every window of the new screen.
    session.WaitPainted();

    // The disc goes on where the shrunk screen shows it, with no box.
    BoxCounter boxes(session);
    std::set<std::pair<int, int>> places;
    const auto end = std::chrono::steady_clock::now() + 1500ms;
    while (std::chrono::steady_clock::now() < end && places.size() < 3) {
        boxes.Answer();
        const DiscView view = CompareForDisc(beneath, session.Shot());
        if (view.Blank()) {
            // Between a tick's erase and its draw, or beyond the shrunk screen.
            continue;
        }
        const auto oneDisc = IsOneDisc(view, Shrunk);
        ASSERT_TRUE(oneDisc) << "after the shrink: " << oneDisc.message() << "\n" << session.Program().StandardError();
        places.insert({view.Box.Left, view.Box.Top});
    }
    EXPECT_EQ(boxes.AnsweredFor(0ms), 0u) << session.Program().StandardError();
    EXPECT_FALSE(places.empty()) << "the disc is not seen on the shrunk screen";

    session.PressClient();
    EXPECT_TRUE(session.WaitForScreen(beneath)) << "the stop did not erase the disc";
    session.Rebase();
    session.LaunchMovingDisc();
    EXPECT_GT(session.WatchDisc(500ms, Shrunk).size(), 1u) << "the next launch does not run on the shrunk screen";
    ASSERT_TRUE(session.Program().Running()) << session.Program().StandardError();
}

INSTANTIATE_TEST_SUITE_P(Modes, ResizedScreen,
                         ::testing::Values(CompositorKind::PicomXrender, CompositorKind::NoCompositor),
                         [](const auto& info) { return Name(info.param); });

// On the root, with no compositor: another client frees the graphics
// context the disc is drawn with, and every tick's drawing fails after it.
TEST(FreedScreenGc, FailsWithOneBoxAndTheNextLaunchDrawsAgain) {
    StreicherSession session;
    const RequestLog log(session.Server().DisplayName(), {X_CreateGC});
    session.LaunchMovingDisc();
    const XID screenGc = LastGcOnRoot(log, session.MainWindow(), session.X().Root());
    ASSERT_NE(screenGc, 0u) << "the launch drew with no GC on the root";
    FreeForeignGc(session.X(), screenGc);

    BoxCounter boxes(session);
    EXPECT_EQ(boxes.AnsweredFor(1500ms), 1u) << session.Program().StandardError();
    ASSERT_TRUE(session.Program().Running()) << session.Program().StandardError();

    // The disc drawn last stays where it was, as at the end; a stop and a
    // launch draw anew on the screen as it is then.
    session.PressClient();
    session.WaitStill();
    session.Rebase();
    session.LaunchMovingDisc();
    EXPECT_GT(session.WatchDisc(500ms, session.Primary()).size(), 1u);
}
