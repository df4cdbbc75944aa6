// The program in a Wayland session, on the compositor's Xwayland: the disc
// shown by the program's overlay surface where the compositor offers layer
// shell and a way to read what lies beneath (sway's screencopy, KWin's
// screenshots to the installed program), and the box that says why where it
// cannot be shown (weston offers neither; a program that cannot reach the
// compositor).
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "harness/Harness.h"
#include "harness/HeadlessCompositor.h"
#include "harness/VirtualPointer.h"
#include "harness/WaylandSession.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

// Every shot over the time equals the image, or the one without the disc:
// once a second a still disc is away for a frame while it is read afresh.
bool StaysEqual(const WaylandSession& session, const Image& image, std::chrono::milliseconds duration) {
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
        const Image shot = session.Shot();
        if (shot != image && shot != session.BeforeLaunch()) {
            return false;
        }
    }
    return true;
}

// The overlay's scenarios run under each compositor that can show it.
class WaylandOverlay : public ::testing::TestWithParam<WaylandCompositor> {
protected:
    WaylandSessionOptions Options() const { return {.Compositor = GetParam()}; }
};

std::string CompositorName(const ::testing::TestParamInfo<WaylandCompositor>& info) {
    return info.param == WaylandCompositor::KWin ? "KWin" : "Sway";
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Compositors, WaylandOverlay,
                         ::testing::Values(WaylandCompositor::Sway, WaylandCompositor::KWin), CompositorName);

TEST_P(WaylandOverlay, ShowsOneCleanDiscMovingOverARepaintingWindowStopsShowsHidesAndRelaunches) {
    WaylandSession session(Options());
    session.LaunchMovingDisc();
    int shots = 0;
    int unclean = 0;
    // sway's screencopy reads the screen beneath the surface; KWin 5.27's
    // screenshots hold the disc too, and a capture races the compositor's
    // next frame at times.
    const bool allClean = GetParam() == WaylandCompositor::Sway;
    const auto boxes = session.WatchDisc(allClean ? 1500ms : 2500ms, TickArea(session.Primary()), &shots,
                                         allClean ? nullptr : &unclean);
    // 30 ticks are due, and a shot takes longer than a tick; the bound only
    // catches a disc that stands or crawls.
    EXPECT_GE(boxes.size(), 10u) << "in " << shots << " shots";
    EXPECT_LE(unclean * 20, shots) << unclean << " of " << shots << " shots show no clean disc";

    session.PressClient();
    ASSERT_TRUE(session.WaitForScreen(session.BeforeLaunch())) << "the stop did not restore the screen";
    EXPECT_TRUE(StaysEqual(session, session.BeforeLaunch(), 200ms)) << "the disc still runs after the stop";

    session.PressClient();
    const Image shown = session.WaitForChange(session.BeforeLaunch());
    ASSERT_TRUE(IsOneDisc(CompareForDisc(session.BeforeLaunch(), shown), TickArea(session.Primary())));
    session.RepaintBackground();
    EXPECT_TRUE(StaysEqual(session, shown, 200ms)) << "the shown disc changes";
    session.PressClient();
    EXPECT_TRUE(session.WaitForScreen(session.BeforeLaunch())) << "a third press did not hide the disc";
    session.PressClient();
    ASSERT_TRUE(session.WaitForScreen(shown)) << "a fourth press did not show it in the same place";

    // A launch while the disc is shown leaves it where it is: against the
    // screen with the old disc, the new one is one more disc of inversions.
    session.ClickSauron();
    const Image relaunched = session.WaitForChange(shown);
    EXPECT_TRUE(IsOneDisc(CompareForDisc(shown, relaunched), LaunchArea(session.Primary())));
    session.PressClient();
    EXPECT_TRUE(session.WaitForScreen(shown)) << "the stop after a relaunch did not leave the old disc alone";
}

TEST_P(WaylandOverlay, AStillDiscFollowsWhatChangesBeneathIt) {
    WaylandSession session(Options());
    session.LaunchMovingDisc();
    session.PressClient();
    ASSERT_TRUE(session.WaitForScreen(session.BeforeLaunch()));
    // The scene with the window beneath in its other picture, and no disc.
    session.ChangeBackground();
    const Image otherScene = session.StillShot();
    session.ChangeBackground();
    ASSERT_TRUE(session.WaitForScreen(session.BeforeLaunch()));

    session.PressClient();
    const DiscView still = CompareForDisc(session.BeforeLaunch(), session.WaitForChange(session.BeforeLaunch()));
    ASSERT_TRUE(IsOneDisc(still, TickArea(session.Primary())));
    session.ChangeBackground();
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    bool followed = false;
    while (!followed && std::chrono::steady_clock::now() < deadline) {
        followed = IsOneDisc(CompareForDisc(otherScene, session.Shot()), still.Box);
    }
    EXPECT_TRUE(followed) << "the still disc kept inverting the old picture";
}

TEST_P(WaylandOverlay, APressAtTheDiscsCentreReachesTheWindowBeneath) {
    WaylandSession session(Options());
    session.LaunchMovingDisc();
    session.PressClient();
    ASSERT_TRUE(session.WaitForScreen(session.BeforeLaunch()));
    session.PressClient();
    const Image shown = session.WaitForChange(session.BeforeLaunch());
    const auto centre = DiscCentre(CompareForDisc(session.BeforeLaunch(), shown));
    ASSERT_TRUE(centre.has_value());
    const bool overProgram = ClientRect(session.X(), session.MainWindow()).Contains(*centre);
    session.BackgroundPressed();

    // The compositor moves the pointer of Xwayland too, once Xwayland has
    // taken up the new device; the press comes when it has.
    VirtualPointer pointer(session.Compositor());
    const auto moved = std::chrono::steady_clock::now() + 5s;
    do {
        pointer.MoveTo(*centre);
        std::this_thread::sleep_for(10ms);
    } while (PointerPosition(session.X()) != *centre && std::chrono::steady_clock::now() < moved);
    ASSERT_EQ(PointerPosition(session.X()), *centre) << "Xwayland's pointer did not follow the virtual pointer";
    pointer.Click();
    if (overProgram) {
        // The program's own window is beneath: the press hides the disc, or
        // on the button launches another.
        const auto deadline = std::chrono::steady_clock::now() + 3s;
        bool reached = false;
        while (!(reached = session.Shot() != shown) && std::chrono::steady_clock::now() < deadline) {
        }
        EXPECT_TRUE(reached) << "the press did not reach the program";
    } else {
        const auto deadline = std::chrono::steady_clock::now() + 3s;
        bool reached = false;
        while (!(reached = session.BackgroundPressed()) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(10ms);
        }
        EXPECT_TRUE(reached) << "the press at " << centre->X << "," << centre->Y
                             << " did not reach the window beneath the disc";
    }
}

TEST(WaylandOverlayScaled, OnADoubledOutputTheDiscCoversSixtyOfXwaylandsPixelsInEveryPixelOfTheOutput) {
    WaylandSession session({.Output = {480, 360}, .Scale = 2});
    session.ClickSauron();
    const Image shot = session.WaitForChange(session.BeforeLaunch());
    const DiscView view = CompareForDisc(session.BeforeLaunch(), shot);
    EXPECT_EQ(view.NotInverted, 0);
    const Rect launch = LaunchArea(session.Primary());
    const Rect doubled{launch.Left * 2, launch.Top * 2, launch.Right * 2, launch.Bottom * 2};
    EXPECT_TRUE(doubled.Contains(view.Box)) << view.Box;
    // A disc of 2,815 of Xwayland's pixels, each two by two of the output's
    // (less where the launch put it across the screen's edge).
    EXPECT_LE(view.Changed, 4 * 2815);
    EXPECT_EQ(view.Changed % 4, 0);
    EXPECT_LE(view.Box.Width(), 2 * DiscSide);
    EXPECT_LE(view.Box.Height(), 2 * DiscSide);
}

namespace {

// The windows other than the program's, by name.
std::vector<std::pair<Window, std::string>> OtherWindows(const XConnection& x) {
    std::vector<std::pair<Window, std::string>> others;
    for (auto& named : ViewableNamedWindows(x)) {
        if (named.second != "Streicher" && named.second != "pattern") {
            others.push_back(std::move(named));
        }
    }
    return others;
}

// A launch where the disc cannot be shown: the box, and the program runs on;
// once it is closed, the next launch says the same.
void ExpectTheBoxAtEachLaunch(const XConnection& x, ChildProcess& program, Window window,
                              const std::function<void()>& launch) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("launch " + std::to_string(round + 1));
        launch();
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        auto boxes = OtherWindows(x);
        while (boxes.empty() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(10ms);
            boxes = OtherWindows(x);
        }
        ASSERT_EQ(boxes.size(), 1u) << "no error box; stderr:\n" << program.StandardError();
        EXPECT_EQ(boxes.front().second, "streicher");
        ASSERT_TRUE(program.Running());
        SendDeleteWindow(x, boxes.front().first);
        const auto closed = std::chrono::steady_clock::now() + 5s;
        while (WindowIsViewable(x, boxes.front().first) && std::chrono::steady_clock::now() < closed) {
            std::this_thread::sleep_for(10ms);
        }
        ASSERT_FALSE(WindowIsViewable(x, boxes.front().first)) << "the box did not close";
        ASSERT_TRUE(program.Running());
        EXPECT_TRUE(WindowIsViewable(x, window));
    }
}

}  // namespace

TEST(WaylandCannotShow, WestonOffersNeitherProtocolSoALaunchShowsTheBoxAndTheProgramRunsOn) {
    HeadlessCompositor weston(WaylandCompositor::Weston, {640, 480});
    XConnection x(weston.XDisplayName());
    ChildOptions onWeston;
    onWeston.Set = weston.ClientEnvironment();
    ChildProcess program(NativeProgramCommand(), onWeston);
    const Window window = WaitForWindow(x, "Streicher", 20s);
    // Weston's Xwayland has no pointer of its own, and XTest would end it:
    // the clicks are sent to the window.
    const Rect client = ClientRect(x, window);
    const Point sauron{(48 + 30) * client.Width() / 168, (24 + 10) * client.Width() / 168};
    ExpectTheBoxAtEachLaunch(x, program, window, [&] { SendClick(x, window, sauron); });
}

TEST(WaylandCannotShow, AProgramThatCannotReachTheCompositorShowsTheBoxAndRunsOn) {
    WaylandSession session({.ProgramReachesCompositor = false});
    ExpectTheBoxAtEachLaunch(session.X(), session.Program(), session.MainWindow(), [&] { session.ClickSauron(); });
    // The compositor repaints where the box was in a frame of its own.
    EXPECT_TRUE(session.WaitForScreen(session.BeforeLaunch())) << "something was drawn";
}

TEST(WaylandCannotShow, UnderKWinTheProgramRunFromItsBuildTreeShowsTheBoxAndRunsOn) {
    // No desktop entry names the build's own program: KWin refuses it the
    // screenshots, and the box says to install it.
    WaylandSession session({.Compositor = WaylandCompositor::KWin, .Installed = false});
    ExpectTheBoxAtEachLaunch(session.X(), session.Program(), session.MainWindow(), [&] { session.ClickSauron(); });
    EXPECT_TRUE(session.WaitForScreen(session.BeforeLaunch())) << "something was drawn";
}

namespace {

// The expirations of the program's one timerfd that it has not read yet.
int UnreadTicks(pid_t pid) {
    const std::filesystem::path process = "/proc/" + std::to_string(pid);
    for (const auto& entry : std::filesystem::directory_iterator(process / "fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error).string() != "anon_inode:[timerfd]") {
            continue;
        }
        std::ifstream info(process / "fdinfo" / entry.path().filename());
        for (std::string line; std::getline(info, line);) {
            if (line.rfind("ticks:", 0) == 0) {
                return std::stoi(line.substr(6));
            }
        }
    }
    return -1;
}

// The window's own pixels, as Xwayland keeps them: while KWin stands still
// its screenshots cannot tell, and a rootless root has no pixels.
Image WindowPixels(const XConnection& x, Window window) {
    const Rect client = ClientRect(x, window);
    XImage* shot = XGetImage(x.Get(), window, 0, 0, static_cast<unsigned>(client.Width()),
                             static_cast<unsigned>(client.Height()), AllPlanes, ZPixmap);
    if (shot == nullptr) {
        throw std::runtime_error("XGetImage of the program's window failed");
    }
    Image image{client, {}};
    for (int y = 0; y < client.Height(); ++y) {
        for (int x0 = 0; x0 < client.Width(); ++x0) {
            image.Pixels.push_back(static_cast<std::uint32_t>(XGetPixel(shot, x0, y)) & 0xffffffu);
        }
    }
    XDestroyImage(shot);
    return image;
}

}  // namespace

TEST(KWinOverlay, AKWinStoppedForTwoSecondsStallsNoTickAndTheDiscCatchesUp) {
    WaylandSession session({.Compositor = WaylandCompositor::KWin});
    session.LaunchMovingDisc();
    const pid_t kwin = session.Compositor().Pid();
    ASSERT_EQ(kill(kwin, SIGSTOP), 0);
    // While KWin answers nothing, the program's loop turns on: it reads each
    // tick of its timer as it comes, and the window takes a press on its
    // button, drawn pressed at once.
    const Image idle = WindowPixels(session.X(), session.MainWindow());
    int mostUnread = 0;
    bool answered = false;
    const auto end = std::chrono::steady_clock::now() + 2s;
    session.HoldSauron();
    while (std::chrono::steady_clock::now() < end) {
        mostUnread = std::max(mostUnread, UnreadTicks(session.Program().Pid()));
        answered = answered || WindowPixels(session.X(), session.MainWindow()) != idle;
        std::this_thread::sleep_for(20ms);
    }
    session.LetGoAwayFromSauron();
    ASSERT_EQ(kill(kwin, SIGCONT), 0);
    EXPECT_LE(mostUnread, 1) << "the program's timer waited for KWin";
    EXPECT_TRUE(answered) << "the window did not answer a press while KWin stood still";

    // Afterwards the disc runs on, clean.
    int shots = 0;
    int unclean = 0;
    const auto boxes = session.WatchDisc(1500ms, TickArea(session.Primary()), &shots, &unclean);
    EXPECT_GE(boxes.size(), 8u) << "in " << shots << " shots";
    EXPECT_LE(unclean * 20, shots) << unclean << " of " << shots << " shots show no clean disc";
    session.PressClient();
    EXPECT_TRUE(session.WaitForScreen(session.BeforeLaunch())) << "the stop did not restore the screen";
}
