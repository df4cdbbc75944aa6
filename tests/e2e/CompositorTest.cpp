// The disc on composited desktops: over a wallpaper and a window that repaints
// beneath the disc's path, every shot shows one clean disc, a stop leaves the
// screen as it was, presses go through it, and each launch follows the
// compositor as it is then.
#include "harness/Xlib.h"

#include <thread>

#include "harness/Harness.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

// The disc runs over the wallpaper and over a window that repaints, left;
// stopped, it stands where the repainting window covers the whole screen.
constexpr Rect RepaintingLeft{0, 0, 400, 480};
constexpr Rect RepaintingAll{0, 0, 640, 480};

SessionOptions Scene(CompositorKind compositor, std::optional<Rect> repainting = RepaintingLeft) {
    SessionOptions options;
    options.Wallpaper = true;
    options.Compositor = compositor;
    options.Repainting = repainting;
    return options;
}

// Shots taken while the disc runs; each must be one disc of inverted pixels
// against the reference.
void ExpectCleanShots(const StreicherSession& session, const Image& reference, int count) {
    int clean = 0;
    std::string firstFault;
    for (int shot = 0; shot < count; ++shot) {
        const auto oneDisc = IsOneDisc(CompareForDisc(reference, session.Grab()), TickArea(session.Primary()));
        if (oneDisc) {
            ++clean;
        } else if (firstFault.empty()) {
            firstFault = oneDisc.message();
        }
        std::this_thread::sleep_for(40ms);
    }
    EXPECT_EQ(clean, count) << "first unclean shot: " << firstFault;
}

bool ChangesFrom(const StreicherSession& session, const Image& image) {
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (session.Grab() == image) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Runs the disc and stops it, shown, where the program's own window is not
// beneath it nor within a few pixels (a disc that stops there has that window
// beneath it: it runs again); its box.
Rect StillDiscAwayFromTheClient(StreicherSession& session) {
    for (int run = 0; run < 5; ++run) {
        session.LaunchMovingDisc();
        session.PressClient();
        EXPECT_TRUE(session.WaitForScreen(session.BeforeLaunch()));
        session.PressClient();
        const DiscView still = CompareForDisc(session.BeforeLaunch(), session.WaitForChange(session.BeforeLaunch()));
        EXPECT_TRUE(IsOneDisc(still, TickArea(session.Primary())));
        constexpr int margin = 8;
        const Rect client = session.Client();
        const bool apart = still.Box.Right + margin <= client.Left || client.Right + margin <= still.Box.Left ||
                           still.Box.Bottom + margin <= client.Top || client.Bottom + margin <= still.Box.Top;
        if (apart) {
            return still.Box;
        }
        session.PressClient();
        EXPECT_TRUE(session.WaitForScreen(session.BeforeLaunch()));
    }
    ADD_FAILURE() << "every run stopped over the program's window";
    return {};
}

class CompositedDisc : public ::testing::TestWithParam<CompositorKind> {};

}  // namespace

TEST_P(CompositedDisc, EveryShotShowsOneCleanDiscAndAStopRestoresTheScreen) {
    StreicherSession session(Scene(GetParam()));
    session.LaunchMovingDisc();
    ASSERT_TRUE(ProgramOverlay(session.X())) << "a compositor runs, but the disc has no window of its own";
    ExpectCleanShots(session, session.BeforeLaunch(), 25);
    session.PressClient();
    EXPECT_TRUE(session.WaitForScreen(session.BeforeLaunch())) << "the stop left pixels changed";
}

INSTANTIATE_TEST_SUITE_P(Compositors, CompositedDisc,
                         ::testing::Values(CompositorKind::PicomXrender, CompositorKind::PicomGlx,
                                           CompositorKind::Xcompmgr),
                         [](const auto& info) { return Name(info.param); });

TEST(CompositedDesktop, APressAtTheStillDiscsCentreGoesToTheWindowBeneath) {
    StreicherSession session(Scene(CompositorKind::PicomXrender, RepaintingAll));
    const Rect still = StillDiscAwayFromTheClient(session);
    const Point centre{(still.Left + still.Right) / 2, (still.Top + still.Bottom) / 2};

    const int before = session.RepaintingWindow()->Presses();
    session.PressAt(centre);
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (session.RepaintingWindow()->Presses() == before && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(session.RepaintingWindow()->Presses(), before + 1);
}

TEST(CompositedDesktop, AWindowMappedOverTheStillDiscDoesNotHideIt) {
    StreicherSession session(Scene(CompositorKind::PicomXrender, std::nullopt));
    const Rect still = StillDiscAwayFromTheClient(session);
    ASSERT_GT(still.Width(), 0);

    // Another client's window of one colour, mapped over the disc and more.
    const XConnection other(session.Server().DisplayName());
    const Window cover = XCreateSimpleWindow(other.Get(), other.Root(), still.Left - 4, still.Top - 4,
                                             static_cast<unsigned>(still.Width() + 8),
                                             static_cast<unsigned>(still.Height() + 8), 0, 0, 0x336699);
    XMapRaised(other.Get(), cover);
    other.Sync();
    // Over the window, the disc shows the window inverted; the program's hide
    // then leaves the window alone.
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    Image shown = session.Grab();
    auto DiscOverTheCover = [&](const Image& shot) {
        return shot.At({(still.Left + still.Right) / 2, (still.Top + still.Bottom) / 2}) == (0x336699 ^ 0xFFFFFF) &&
               shot.At({still.Left - 2, still.Top - 2}) == 0x336699;
    };
    while (!DiscOverTheCover(shown) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
        shown = session.Grab();
    }
    ASSERT_TRUE(DiscOverTheCover(shown)) << "the window mapped over the disc hides it";
    session.PressClient();
    const Image hidden = session.WaitForChange(shown);
    EXPECT_TRUE(IsOneDisc(CompareForDisc(hidden, shown), still));
}

TEST(CompositedDesktop, ARelaunchLeavesTheShownDiscAndRunsASecondOne) {
    StreicherSession session(Scene(CompositorKind::PicomXrender));
    session.LaunchMovingDisc();
    session.PressClient();
    ASSERT_TRUE(session.WaitForScreen(session.BeforeLaunch()));
    session.PressClient();
    const Image oneDisc = session.WaitForChange(session.BeforeLaunch());
    ASSERT_TRUE(IsOneDisc(CompareForDisc(session.BeforeLaunch(), oneDisc), TickArea(session.Primary())));

    session.ClickSauron();
    session.WaitForChange(oneDisc);
    std::this_thread::sleep_for(100ms);
    // Against the screen with the first disc, only the second one differs.
    ExpectCleanShots(session, oneDisc, 10);
}

TEST(CompositedDesktop, AStillDiscFollowsWhatChangesBeneathIt) {
    StreicherSession session(Scene(CompositorKind::PicomXrender, RepaintingAll));
    session.LaunchMovingDisc();
    session.PressClient();
    ASSERT_TRUE(session.WaitForScreen(session.BeforeLaunch()));
    // The scene with the window's other picture, and no disc.
    session.RepaintingWindow()->ChangePicture();
    ASSERT_TRUE(ChangesFrom(session, session.BeforeLaunch()));
    session.WaitStill();
    const Image otherScene = session.Grab();
    session.RepaintingWindow()->ChangePicture();
    ASSERT_TRUE(session.WaitForScreen(session.BeforeLaunch()));

    session.PressClient();
    const DiscView still = CompareForDisc(session.BeforeLaunch(), session.WaitForChange(session.BeforeLaunch()));
    ASSERT_TRUE(IsOneDisc(still, TickArea(session.Primary())));
    session.RepaintingWindow()->ChangePicture();
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    bool followed = false;
    while (!followed && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
        followed = IsOneDisc(CompareForDisc(otherScene, session.Grab()), still.Box);
    }
    EXPECT_TRUE(followed) << "the still disc kept inverting the old picture";
}

TEST(CompositedDesktop, ACompositorStartedOrStoppedIsFollowedFromTheNextLaunch) {
    // Nothing repaints: drawn on the root, a disc over a repainting window
    // leaves patches, as it always has.
    StreicherSession session(Scene(CompositorKind::NoCompositor, std::nullopt));
    session.LaunchMovingDisc();
    EXPECT_FALSE(ProgramOverlay(session.X())) << "nothing composites, yet the disc has a window";
    session.PressClient();
    ASSERT_TRUE(session.WaitForScreen(session.BeforeLaunch()));

    session.StartCompositor(CompositorKind::PicomGlx);
    session.Rebase();
    session.LaunchMovingDisc();
    EXPECT_TRUE(ProgramOverlay(session.X())) << "the launch after the compositor started did not use it";
    ExpectCleanShots(session, session.BeforeLaunch(), 10);
    session.PressClient();
    EXPECT_TRUE(session.WaitForScreen(session.BeforeLaunch()));

    session.StopCompositor();
    session.Rebase();
    session.LaunchMovingDisc();
    EXPECT_FALSE(ProgramOverlay(session.X())) << "the compositor is gone, yet the disc kept its window";
}

TEST(CompositedDesktop, TheDiscGoesWithTheProgram) {
    StreicherSession session(Scene(CompositorKind::PicomXrender));
    session.LaunchMovingDisc();
    const Image scene = session.PatternOnly();
    const ExitStatus status = session.Close();
    EXPECT_TRUE(ExitedWith(0, status));
    EXPECT_TRUE(session.WaitForScreen(scene)) << "the screen after the program ended differs in "
                                              << CompareForDisc(scene, session.Grab()).Box;
}
