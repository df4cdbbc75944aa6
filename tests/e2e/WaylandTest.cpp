// The program in a Wayland session, on the compositor's Xwayland: the disc
// shown by the program's overlay surface where the compositor offers layer
// shell and a way to read what lies beneath (sway's screencopy, KWin's
// screenshots to the installed program), and the box that says why where it
// cannot be shown (weston offers neither; a program that cannot reach the
// compositor; KWin's boxes are KWinBoxTest's). What every overlay does, here
// and on X, is OverlayTest's.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <thread>

#include "HostileBus.h"
#include "harness/Eventually.h"
#include "harness/FinePattern.h"
#include "harness/Harness.h"
#include "harness/HeadlessCompositor.h"
#include "harness/InstalledKWin.h"
#include "harness/TimerFd.h"
#include "harness/VirtualPointer.h"
#include "harness/WaylandGlobals.h"
#include "harness/WaylandSession.h"
#include "harness/WindowPixels.h"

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

}  // namespace

namespace {

std::string CompositorName(WaylandCompositor compositor) {
    switch (compositor) {
    case WaylandCompositor::Sway:
        return "Sway";
    case WaylandCompositor::Labwc:
        return "Labwc";
    case WaylandCompositor::Wayfire:
        return "Wayfire";
    case WaylandCompositor::Weston:
        return "Weston";
    case WaylandCompositor::KWin:
        return "KWin";
    }
    return "unknown";
}

class OnCompositor : public ::testing::TestWithParam<WaylandCompositor> {
protected:
    void SetUp() override {
        if (!CompositorInstalled(GetParam())) {
            GTEST_SKIP() << CompositorName(GetParam()) << " is not installed";
        }
    }
};

}  // namespace

// The moving disc under each compositor that can show it.
class WaylandMovingDisc : public OnCompositor {};

INSTANTIATE_TEST_SUITE_P(Compositors, WaylandMovingDisc,
                         ::testing::Values(WaylandCompositor::Sway, WaylandCompositor::Labwc, WaylandCompositor::Wayfire,
                                           WaylandCompositor::KWin),
                         [](const auto& info) { return CompositorName(info.param); });

TEST_P(WaylandMovingDisc, ShowsOneCleanDiscMovingOverARepaintingWindowStopsShowsAndHides) {
    if (const std::string why = WhyKWinGivesNoShots(); GetParam() == WaylandCompositor::KWin && !why.empty()) {
        GTEST_SKIP() << why;
    }
    WaylandSession session({.Compositor = GetParam()});
    session.LaunchMovingDisc();
    int shots = 0;
    int unclean = 0;
    // wlroots' captures read the screen beneath the surface; KWin 5.27's
    // screenshots hold the disc too, and a capture races the compositor's
    // next frame at times.
    const bool allClean = GetParam() != WaylandCompositor::KWin;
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
    session.RepaintBeneath();
    EXPECT_TRUE(StaysEqual(session, shown, 200ms)) << "the shown disc changes";
    session.PressClient();
    EXPECT_TRUE(session.WaitForScreen(session.BeforeLaunch())) << "a third press did not hide the disc";
    session.PressClient();
    EXPECT_TRUE(session.WaitForScreen(shown)) << "a fourth press did not show it in the same place";
}

// A compositor that places the program's window shows it where the window
// is, its pixels where its X frame is, so that a press where the user sees
// the button lands on it; a window of a fixed size is centred by both. sway
// 1.10 and 1.12 centre such a window whatever it asks, and drew one that was
// already centred half its size away from its frame. (The session waits for
// the window to show where it is; this says so for each output.)
class WaylandWindow : public OnCompositor {};

INSTANTIATE_TEST_SUITE_P(Compositors, WaylandWindow,
                         ::testing::Values(WaylandCompositor::Sway, WaylandCompositor::Labwc, WaylandCompositor::Wayfire),
                         [](const auto& info) { return CompositorName(info.param); });

TEST_P(WaylandWindow, ShowsItsPixelsWhereItsFrameIsCentredAndAPressWhereTheButtonShowsLaunches) {
    for (const ScreenSize output : {ScreenSize{640, 480}, ScreenSize{1280, 720}}) {
        SCOPED_TRACE(std::to_string(output.Width) + "x" + std::to_string(output.Height));
        WaylandSession session({.Output = output, .Compositor = GetParam()});
        const Image own = WindowPixels(session.X(), session.MainWindow());
        const Rect client = own.Area;
        EXPECT_TRUE(ShowsWindowWhereItIs(session.BeforeLaunch(), own, 1));
        EXPECT_LE(std::abs(client.Left + client.Right - output.Width), 1) << client;
        EXPECT_LE(std::abs(client.Top + client.Bottom - output.Height), 1) << client;

        const auto shown = WhereShown(session.BeforeLaunch(), own);
        ASSERT_TRUE(shown.has_value()) << "the window's pixels are nowhere on the screen";
        const Rect seen{shown->X, shown->Y, shown->X + client.Width(), shown->Y + client.Height()};
        session.Click(InClient(seen, SauronCentreInDesign));
        EXPECT_TRUE(IsOneDisc(CompareForDisc(session.BeforeLaunch(), session.WaitForChange(session.BeforeLaunch())),
                              LaunchArea(session.Primary())))
            << "a press where the button shows, at " << seen << ", launched nothing";
    }
}

// The disc on outputs that wlroots' compositors scale and turn.
class WaylandOverlay : public OnCompositor {};

INSTANTIATE_TEST_SUITE_P(Compositors, WaylandOverlay,
                         ::testing::Values(WaylandCompositor::Sway, WaylandCompositor::Labwc, WaylandCompositor::Wayfire),
                         [](const auto& info) { return CompositorName(info.param); });

// Where the compositor offers both captures (sway 1.12, labwc 0.20), the
// program reads the screen with ext-image-copy-capture; where it offers
// wlr-screencopy alone (sway 1.10, labwc 0.8), with that.
TEST_P(WaylandOverlay, ReadsWithExtImageCopyCaptureWhereOfferedAndWithWlrScreencopyElse) {
    WaylandSession session({.ThroughRelay = true, .Compositor = GetParam()});
    const auto globals = OfferedGlobals(session.Compositor().WaylandSocket());
    const auto offered = [&](const char* name) { return std::ranges::find(globals, name) != globals.end(); };
    ASSERT_TRUE(offered("zwlr_screencopy_manager_v1"));
    const bool ext = offered("ext_image_copy_capture_manager_v1") && offered("ext_output_image_capture_source_manager_v1");
    session.ClickSauron();
    ASSERT_TRUE(IsOneDisc(CompareForDisc(session.BeforeLaunch(), session.WaitForChange(session.BeforeLaunch())),
                          LaunchArea(session.Primary())));
    const int extFrames = session.Relay().ReadyFramesOf("ext_image_copy_capture_frame_v1");
    const int wlrFrames = session.Relay().ReadyFramesOf("zwlr_screencopy_frame_v1");
    EXPECT_GT(ext ? extFrames : wlrFrames, 0) << (ext ? "ext-image-copy-capture" : "wlr-screencopy") << " offered";
    EXPECT_EQ(ext ? wlrFrames : extFrames, 0) << (ext ? "ext-image-copy-capture" : "wlr-screencopy") << " offered";
}

TEST_P(WaylandOverlay, OnADoubledOutputTheDiscCoversSixtyOfXwaylandsPixelsInEveryPixelOfTheOutput) {
    WaylandSession session({.Output = {480, 360}, .Scale = 2, .Compositor = GetParam()});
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

TEST_P(WaylandOverlay, OnAnOutputTurnedOrFlippedEachWayTheDiscInvertsWhatLiesBeneathIt) {
    // Square, so that no transform changes the screen's size; the first
    // transform comes from the compositor's configuration, the others while
    // the disc runs. The compositor hands out its pixels unturned.
    WaylandSession session({.Output = {400, 400}, .Transform = "flipped-90", .Compositor = GetParam()});
    session.LaunchMovingDisc();
    for (const char* transform : {"normal", "90", "180", "270", "flipped", "flipped-90", "flipped-180", "flipped-270"}) {
        SCOPED_TRACE(std::string("transform ") + transform);
        session.Compositor().SetOutput({400, 400}, 1, transform);
        EXPECT_GE(session.WatchDisc(400ms, TickArea(session.Primary())).size(), 2u);
    }
}

namespace {

// A disc on an output that shows each of Xwayland's pixels as scale x scale
// of its own: every changed pixel inverted, in whole squares of them, within
// one disc's square.
::testing::AssertionResult IsScaledDisc(const DiscView& view, int scale) {
    if (view.Blank() || view.NotInverted != 0 || view.Changed % (scale * scale) != 0 ||
        view.Changed > scale * scale * 2815 || view.Box.Width() > scale * DiscSide ||
        view.Box.Height() > scale * DiscSide) {
        return ::testing::AssertionFailure() << view.Changed << " pixels changed, " << view.NotInverted
                                             << " not inverted, in " << view.Box;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST_P(WaylandOverlay, FollowsTheOutputsScaleWhileTheDiscRuns) {
    WaylandSession session({.Output = {400, 300}, .Compositor = GetParam()});
    session.LaunchMovingDisc();
    // Twice the pixels on the same logical screen, so that Xwayland's screen
    // keeps its size; then a picture in every one of them beneath the disc.
    session.Compositor().SetOutput({800, 600}, 2, "normal");
    std::this_thread::sleep_for(200ms);
    const FinePattern pattern(session.Compositor());
    session.PressClient();
    const Image beneath = session.StillShot();
    ASSERT_EQ(beneath.Area.Width(), 800) << "the output did not take the scale";

    // The disc stopped and shown again where it stood, read at the new scale.
    session.PressClient();
    EXPECT_TRUE(IsScaledDisc(CompareForDisc(beneath, session.WaitForChange(beneath)), 2));

    // And moving at the new scale.
    session.PressClient();
    ASSERT_TRUE(session.WaitForScreen(beneath)) << "the stop did not restore the screen";
    session.ClickSauron();
    session.WaitForChange(beneath);
    const auto end = std::chrono::steady_clock::now() + 1s;
    int shots = 0;
    while (std::chrono::steady_clock::now() < end) {
        const auto disc = IsScaledDisc(CompareForDisc(beneath, session.Shot()), 2);
        ++shots;
        ASSERT_TRUE(disc) << "shot " << shots;
    }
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
        std::vector<std::pair<Window, std::string>> boxes;
        Eventually([&] { return !(boxes = OtherWindows(x)).empty(); }, 5s, 10ms);
        ASSERT_EQ(boxes.size(), 1u) << "no error box; stderr:\n" << program.StandardError();
        EXPECT_EQ(boxes.front().second, "streicher");
        ASSERT_TRUE(program.Running());
        SendDeleteWindow(x, boxes.front().first);
        Eventually([&] { return !WindowIsViewable(x, boxes.front().first); }, 5s, 10ms);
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

// KWin lets a program use its restricted interfaces only where KDE's service
// cache holds a desktop entry that names its executable, as it hands out its
// screenshots: a session's cache, built from its applications menu (Plasma
// 6.3 takes in no entry without one). The test's own entry asks for KWin's
// fake input, whose moves Xwayland's pointer follows.
TEST(KWinSession, KWinKnowsTheDesktopEntriesOfTheSessionAndTakesTheJudgesFakeInput) {
    WaylandSession session({.Compositor = WaylandCompositor::KWin});
    VirtualPointer pointer(session.Compositor());
    const Rect client = ClientRect(session.X(), session.MainWindow());
    // Beside the program's window, over the window beneath.
    const Point to{client.Right + 20, client.Bottom + 20};
    EXPECT_TRUE(Eventually(
        [&] {
            pointer.MoveTo(to);
            std::this_thread::sleep_for(10ms);
            return PointerPosition(session.X()) == to;
        },
        5s, 0ms))
        << "KWin did not take the fake input; compositor:\n"
        << session.Compositor().Log();
}

// A session bus that takes the program's connection and never greets it:
// sd-bus's own wait for the greeting is 90 s, the launch's for KWin 0.5 s.
TEST(WaylandCannotShow, UnderKWinABusThatNeverGreetsGivesTheBoxAndASigtermEndsTheProgramAtOnce) {
    HostileBus hostile(HostileBus::Plays::NoHello);
    WaylandSession session(
        {.Compositor = WaylandCompositor::KWin, .Installed = false, .ProgramBus = hostile.Address()});
    // KWin hides the program's window while the box is up and shows it
    // again after, and a click before that is lost.
    const auto launch = [&] {
        if (session.Judged()) {
            ASSERT_TRUE(session.WaitForScreen(session.BeforeLaunch()));
            session.ClickSauron();
        } else {
            ASSERT_TRUE(session.ClickSauronUntil([&] { return !OtherWindows(session.X()).empty(); }, 20s));
        }
    };
    ExpectTheBoxAtEachLaunch(session.X(), session.Program(), session.MainWindow(), launch);
    if (session.Judged()) {
        ASSERT_TRUE(session.WaitForScreen(session.BeforeLaunch()));
    }
    session.ClickSauron();
    session.Program().Kill(SIGTERM);
    const auto ended = session.Program().WaitFor(5s);
    ASSERT_TRUE(ended.has_value()) << "a SIGTERM waited for the bus";
    EXPECT_TRUE(ExitedWith(0, *ended));
}

namespace {

// The expirations of the program's one timerfd that it has not read yet.
int UnreadTicks(pid_t pid) {
    const auto ticks = TimerFdField(pid, "ticks");
    return ticks ? std::stoi(*ticks) : -1;
}

}  // namespace

TEST(KWinOverlay, AKWinStoppedForTwoSecondsStallsNoTickAndTheDiscCatchesUp) {
    if (const std::string why = WhyKWinGivesNoShots(); !why.empty()) {
        GTEST_SKIP() << why;
    }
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

namespace {

// The program's boxes, once the first is there: none within the timeout.
std::vector<std::pair<Window, std::string>> WaitForBoxes(const XConnection& x, std::chrono::milliseconds timeout) {
    std::vector<std::pair<Window, std::string>> boxes;
    Eventually([&] { return !(boxes = OtherWindows(x)).empty(); }, timeout, 10ms);
    return boxes;
}

}  // namespace

// A compositor whose reads of the screen fail or never finish: from the
// first read, or from one that comes once the disc runs. Each time one box
// says so; once it is closed, no other follows, and the next launch sets up
// afresh.
TEST(WaylandHostileCompositor, ReadsThatFailOrNeverFinishGiveOneBoxAndTheNextLaunchSetsUpAgain) {
    WaylandSession session({.ThroughRelay = true});
    struct Case {
        const char* Name;
        FrameFault Fault;
        bool WhileRunning;
    };
    for (const Case& fault : {Case{"every read fails", FrameFault::FailReady, false},
                              Case{"no read finishes", FrameFault::DropReady, false},
                              Case{"reads fail once the disc runs", FrameFault::FailReady, true}}) {
        SCOPED_TRACE(fault.Name);
        [&] {
            if (fault.WhileRunning) {
                session.ClickSauron();
                ASSERT_TRUE(IsOneDisc(CompareForDisc(session.BeforeLaunch(), session.WaitForChange(session.BeforeLaunch())),
                                      LaunchArea(session.Primary())));
                session.Relay().SetFrameFault(fault.Fault);
            } else {
                session.Relay().SetFrameFault(fault.Fault);
                session.ClickSauron();
            }
            const int ready = session.Relay().ReadyFrames();
            auto boxes = WaitForBoxes(session.X(), 5s);
            ASSERT_FALSE(boxes.empty()) << "no box, " << session.Relay().ReadyFrames() - ready
                                        << " copies answered meanwhile; stderr:\n"
                                        << session.Program().StandardError();
            std::this_thread::sleep_for(500ms);
            boxes = OtherWindows(session.X());
            ASSERT_EQ(boxes.size(), 1u);
            SendDeleteWindow(session.X(), boxes.front().first);
            Eventually([&] { return !WindowIsViewable(session.X(), boxes.front().first); }, 5s, 10ms);
            EXPECT_TRUE(WaitForBoxes(session.X(), 1500ms).empty()) << "another box after the first";
            ASSERT_TRUE(session.Program().Running());
        }();
        // The compositor mended: a stop, and the next launch shows the disc.
        session.Relay().SetFrameFault(FrameFault::Relayed);
        for (const auto& box : OtherWindows(session.X())) {
            SendDeleteWindow(session.X(), box.first);
        }
        session.PressClient();
        session.ClickSauron();
        EXPECT_TRUE(IsOneDisc(CompareForDisc(session.BeforeLaunch(), session.WaitForChange(session.BeforeLaunch())),
                              LaunchArea(session.Primary())))
            << "the launch after the box";
        session.PressClient();
        ASSERT_TRUE(session.WaitForScreen(session.BeforeLaunch())) << "the stop did not restore the screen";
    }
}

// libwayland reports each unexpected event on stderr: a compositor that
// floods them must not flood the program's stderr.
TEST(WaylandHostileCompositor, AFloodOfUnexpectedEventsLeavesOneLineOnStandardError) {
    WaylandSession session({.ThroughRelay = true});
    session.Relay().FloodEachConnection(100'000);
    session.ClickSauron();
    EXPECT_TRUE(IsOneDisc(CompareForDisc(session.BeforeLaunch(), session.WaitForChange(session.BeforeLaunch())),
                          LaunchArea(session.Primary())));
    const std::string written = session.Program().StandardError();
    EXPECT_LE(std::count(written.begin(), written.end(), '\n'), 1) << written.size() << " bytes, beginning:\n"
                                                                   << written.substr(0, 300);
}
