// The program on the tests' own compositor, which offers layer shell and the
// ext capture protocols but no wlr-screencopy, as COSMIC does: the disc read
// with ext-image-copy-capture and shown by the program's layer surface,
// judged on the compositor's screen against the picture painted beneath.
#include <gtest/gtest.h>

#include <wayland-client-protocol.h>

#include <optional>
#include <thread>
#include <vector>

#include "harness/Eventually.h"
#include "harness/Harness.h"
#include "harness/TestCompositorSession.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

// The box the program shows when it cannot show the disc, once it is there.
std::optional<Window> WaitForBox(const XConnection& x, std::chrono::milliseconds timeout) {
    std::optional<Window> box;
    Eventually(
        [&] {
            for (const auto& [window, name] : ViewableNamedWindows(x)) {
                if (name == "streicher") {
                    box = window;
                }
            }
            return box.has_value();
        },
        timeout, 10ms);
    return box;
}

void CloseBox(const XConnection& x, Window box) {
    SendDeleteWindow(x, box);
    ASSERT_TRUE(Eventually([&] { return !WindowIsViewable(x, box); }, 5s, 10ms)) << "the box did not close";
}

// Whether a shot within the time shows one disc over the picture beneath;
// the last shot's judgement.
::testing::AssertionResult ShowsOneDiscOver(const TestCompositorSession& session, const Image& beneath,
                                            std::chrono::milliseconds timeout) {
    ::testing::AssertionResult last = ::testing::AssertionFailure();
    Eventually([&] { return bool(last = IsOneDisc(CompareForDisc(beneath, session.Shot()), TickArea(session.Primary()))); },
               timeout);
    return last;
}

}  // namespace

TEST(ImageCapture, TheDiscInvertsWhatLiesBeneathAndNeverItsOwnPixelsReadBack) {
    TestCompositorSession session;
    session.LaunchMovingDisc();
    // Each shot holds one whole disc of the painted picture's inversions: a
    // pixel of the program's own read back as the picture beneath would be
    // inverted twice, a hole in the disc.
    int shots = 0;
    const auto boxes = session.WatchDisc(1500ms, TickArea(session.Primary()), &shots);
    EXPECT_GE(boxes.size(), 10u) << "in " << shots << " shots";
    // The frames of every tick taken in two buffers made once.
    EXPECT_GT(session.Compositor().CapturesCopied(), 10);
    EXPECT_EQ(session.Compositor().CaptureBuffers(), 2);

    // A new picture beneath: the running disc inverts it. What lies beneath
    // the pixels it keeps showing is read once it has moved off them: at a
    // step of one pixel a tick, 60 ticks.
    session.ChangeBeneath();
    const Image plain = session.Compositor().Beneath();
    EXPECT_TRUE(ShowsOneDiscOver(session, plain, 6s)) << "the disc did not take up the new picture";
    session.PressClient();
    EXPECT_TRUE(session.WaitForScreen(plain)) << "the stop did not restore the screen";
}

TEST(ImageCapture, ACaptureThatNeverCompletesHoldsUpNoTick) {
    TestCompositorSession session;
    // Each session's first capture is copied, none after it.
    session.Compositor().AnswerCaptures(TestCompositor::Captures::FirstOnly);
    session.ClickSauron();
    const Image first = session.WaitForChange(session.BeforeLaunch());
    ASSERT_TRUE(IsOneDisc(CompareForDisc(session.BeforeLaunch(), first), LaunchArea(session.Primary())));
    int shots = 0;
    const auto boxes = session.WatchDisc(1500ms, LaunchArea(session.Primary()), &shots);
    // 30 ticks are due; a launch may draw a zero step, and then the disc stands.
    if (boxes.size() > 1) {
        EXPECT_GE(boxes.size(), 10u) << "in " << shots << " shots";
    }
    EXPECT_GT(session.Compositor().CapturesAsked(), session.Compositor().CapturesCopied());
    EXPECT_TRUE(session.Program().Running());
}

TEST(ImageCapture, AStoppedSessionOrAFailedCaptureGivesTheBoxOnceAndTheNextLaunchSetsUpAgain) {
    for (const bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "stopped" : "failed");
        TestCompositorSession session;
        session.LaunchMovingDisc();
        if (stop) {
            session.Compositor().StopSessions();
        } else {
            session.Compositor().AnswerCaptures(TestCompositor::Captures::Fail);
        }
        const auto box = WaitForBox(session.X(), 5s);
        ASSERT_TRUE(box.has_value()) << "no box; stderr:\n" << session.Program().StandardError();
        EXPECT_TRUE(session.WaitForScreen(session.BeforeLaunch())) << "the disc stayed";
        EXPECT_EQ(ViewableNamedWindows(session.X()).size(), 2u) << "more than one box";
        CloseBox(session.X(), *box);
        ASSERT_TRUE(session.Program().Running());

        // The disc ran on unseen: a stop takes it off, as the next launch
        // would leave it beside the new one.
        session.PressClient();
        session.Compositor().AnswerCaptures(TestCompositor::Captures::Copy);
        session.ClickSauron();
        const Image relaunched = session.WaitForChange(session.BeforeLaunch());
        EXPECT_TRUE(IsOneDisc(CompareForDisc(session.BeforeLaunch(), relaunched), LaunchArea(session.Primary())));
    }
}

TEST(ImageCapture, TheDiscIsReadInAFormatTheCompositorOffersOrTheLaunchGivesTheBox) {
    struct Case {
        const char* Name;
        std::vector<std::uint32_t> Offered;
        bool Shown;
    };
    for (const Case& c : {
             Case{"XRGB8888", {WL_SHM_FORMAT_XRGB8888}, true},
             Case{"XBGR8888", {WL_SHM_FORMAT_XBGR8888}, true},
             Case{"RGB565", {WL_SHM_FORMAT_RGB565}, false},
         }) {
        SCOPED_TRACE(c.Name);
        TestCompositorSession session({.Output = {320, 240}, .CaptureFormats = c.Offered});
        session.ClickSauron();
        if (c.Shown) {
            const Image shot = session.WaitForChange(session.BeforeLaunch());
            EXPECT_TRUE(IsOneDisc(CompareForDisc(session.BeforeLaunch(), shot), LaunchArea(session.Primary())));
            EXPECT_EQ(ViewableNamedWindows(session.X()).size(), 1u) << "a box came up";
            continue;
        }
        const auto box = WaitForBox(session.X(), 5s);
        ASSERT_TRUE(box.has_value()) << "no box; stderr:\n" << session.Program().StandardError();
        // No buffer in a format the compositor never offered.
        EXPECT_EQ(session.Compositor().CaptureBuffers(), 0);
        EXPECT_TRUE(session.Shot() == session.BeforeLaunch()) << "a disc was shown";
        CloseBox(session.X(), *box);
        EXPECT_TRUE(session.Program().Running());
    }
}

TEST(ImageCapture, OnATurnedOutputTheDiscInvertsWhatTheScreenShowsBeneathIt) {
    for (const std::uint32_t transform : {WL_OUTPUT_TRANSFORM_90, WL_OUTPUT_TRANSFORM_FLIPPED_270}) {
        SCOPED_TRACE("transform " + std::to_string(transform));
        TestCompositorSession session({.Output = {320, 240}, .Scale = 1, .Transform = transform});
        ASSERT_EQ(session.Primary(), (Rect{0, 0, 320, 240})) << "Xwayland's screen is not the output's logical size";
        session.ClickSauron();
        const Image shot = session.WaitForChange(session.BeforeLaunch());
        EXPECT_TRUE(IsOneDisc(CompareForDisc(session.BeforeLaunch(), shot), LaunchArea(session.Primary())));
    }
}

TEST(ImageCapture, WhenTheOutputsScaleDoublesWhileTheDiscRunsItGoesOnInvertingEveryPixelBeneath) {
    TestCompositorSession session({.Output = {320, 240}, .Scale = 1});
    session.LaunchMovingDisc();
    session.Compositor().SetScale(2);
    session.Compositor().Paint(PatternPixel);
    const Image beneath = session.Compositor().Beneath();
    // A shot of the doubled screen with a whole disc over the new picture:
    // each of Xwayland's pixels two by two of the output's, all inverted.
    DiscView last;
    const bool doubled = Eventually(
        [&] {
            last = CompareForDisc(beneath, session.Shot());
            return last.Changed > 0 && last.NotInverted == 0 && last.Changed % 4 == 0 &&
                   last.Box.Width() > DiscSide && last.Box.Width() <= 2 * DiscSide;
        },
        3s);
    EXPECT_TRUE(doubled) << last.Changed << " changed, " << last.NotInverted << " not inverted, in " << last.Box;
    EXPECT_TRUE(session.Program().Running());
}

TEST(ImageCapture, OnADoubledOutputTheDiscCoversSixtyOfXwaylandsPixelsInEveryPixelOfTheOutput) {
    TestCompositorSession session({.Output = {320, 240}, .Scale = 2});
    ASSERT_EQ(session.Primary(), (Rect{0, 0, 320, 240})) << "Xwayland's screen is not the output's logical size";
    session.ClickSauron();
    const Image shot = session.WaitForChange(session.BeforeLaunch());
    const DiscView view = CompareForDisc(session.BeforeLaunch(), shot);
    EXPECT_EQ(view.NotInverted, 0);
    EXPECT_TRUE(Scaled(LaunchArea(session.Primary()), 2).Contains(view.Box)) << view.Box;
    // A disc of 2,815 of Xwayland's pixels, each two by two of the output's
    // (less where the launch put it across the screen's edge).
    EXPECT_GT(view.Changed, 0);
    EXPECT_LE(view.Changed, 4 * 2815);
    EXPECT_EQ(view.Changed % 4, 0);
    EXPECT_LE(view.Box.Width(), 2 * DiscSide);
    EXPECT_LE(view.Box.Height(), 2 * DiscSide);
}
