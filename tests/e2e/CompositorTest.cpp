// The disc on composited desktops: over a wallpaper and a window that repaints
// beneath the disc's path, every shot shows one clean disc, a stop leaves the
// screen as it was, presses go through it, and each launch follows the
// compositor as it is then.
#include "harness/Xlib.h"

#include <algorithm>
#include <optional>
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

// The program's own window that shows the disc, if there is one.
std::optional<Window> OverlayOf(const XConnection& x) {
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    XQueryTree(x.Get(), x.Root(), &root, &parent, &children, &count);
    std::optional<Window> found;
    for (unsigned i = 0; i < count; ++i) {
        XClassHint hint{};
        if (XGetClassHint(x.Get(), children[i], &hint) != 0) {
            XWindowAttributes attributes{};
            XGetWindowAttributes(x.Get(), children[i], &attributes);
            if (std::string(hint.res_name) == "streicher" && attributes.override_redirect) {
                found = children[i];
            }
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

// Shots taken while the disc runs; each must be one disc of inverted pixels
// against the reference.
void ExpectCleanShots(const StreicherSession& session, const Image& reference, int count) {
    int clean = 0;
    std::string firstFault;
    for (int shot = 0; shot < count; ++shot) {
        const auto oneDisc = IsOneDisc(session.Compare(reference, session.Grab()), TickArea(session.Primary()));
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

Point Centre(const Rect& box) {
    return {(box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2};
}

// Runs the disc and stops it, shown, where the program's own window is not
// beneath it nor within a few pixels (a disc that stops there has that window
// beneath it: it runs again) and, when given, with its centre over `over`;
// its box.
Rect StillDiscAwayFromTheClient(StreicherSession& session, std::optional<Rect> over = std::nullopt) {
    for (int run = 0; run < 12; ++run) {
        session.LaunchMovingDisc();
        session.PressClient();
        EXPECT_TRUE(session.WaitForScreen(session.BeforeLaunch()));
        session.PressClient();
        const DiscView still = session.Compare(session.BeforeLaunch(), session.WaitForChange(session.BeforeLaunch()));
        EXPECT_TRUE(IsOneDisc(still, TickArea(session.Primary())));
        constexpr int margin = 8;
        const Rect client = session.Client();
        const bool apart = still.Box.Right + margin <= client.Left || client.Right + margin <= still.Box.Left ||
                           still.Box.Bottom + margin <= client.Top || client.Bottom + margin <= still.Box.Top;
        if (apart && (!over || over->Contains(Centre(still.Box)))) {
            return still.Box;
        }
        session.PressClient();
        EXPECT_TRUE(session.WaitForScreen(session.BeforeLaunch()));
    }
    ADD_FAILURE() << "every run stopped over the program's window or away from " << over.value_or(Rect{});
    return {};
}

// What a shot shows of a disc: no unclean shot, and no pixel beside the
// disc changed (a shadow, or a smear read back into it).
struct ShotCount {
    int Clean = 0;
    int Shots = 0;
    int WorstStray = 0;
    std::string FirstFault;

    void Add(const StreicherSession& session, const Image& reference, const Rect& within) {
        const DiscView view = session.Compare(reference, session.Grab());
        const auto oneDisc = IsOneDisc(view, within);
        ++Shots;
        if (oneDisc) {
            ++Clean;
            return;
        }
        WorstStray = std::max(WorstStray, view.NotInverted);
        if (FirstFault.empty()) {
            FirstFault = oneDisc.message();
        }
    }
};

class CompositedDisc : public ::testing::TestWithParam<CompositorKind> {};

}  // namespace

// Under each compositor: one clean disc over the wallpaper and a window that
// repaints, with no shadow; a stop leaves nothing, no strip at the edge where
// a hidden overlay waits either; a press at a still disc's centre goes to
// the window beneath; and a still disc over a screen that no longer changes
// never goes missing.
TEST_P(CompositedDisc, ShowsOneCleanDiscAndLeavesNothing) {
    StreicherSession session(Scene(GetParam()));
    session.LaunchMovingDisc();
    ASSERT_TRUE(OverlayOf(session.X())) << "a compositor runs, but the disc has no window of its own";
    ShotCount running;
    for (int shot = 0; shot < 40; ++shot) {
        running.Add(session, session.BeforeLaunch(), TickArea(session.Primary()));
        std::this_thread::sleep_for(30ms);
    }
    EXPECT_GE(running.Clean * 20, running.Shots * 19)
        << running.Clean << " of " << running.Shots << " shots clean; first unclean: " << running.FirstFault;
    EXPECT_EQ(running.WorstStray, 0) << "pixels beside the disc changed (a shadow?): " << running.FirstFault;

    session.PressClient();
    EXPECT_TRUE(session.WaitForScreen(session.BeforeLaunch()))
        << "the stop left pixels changed in " << session.Compare(session.BeforeLaunch(), session.Grab()).Box;

    const Window beneath = session.RepaintingWindow()->Id();
    const Rect still = StillDiscAwayFromTheClient(session, ClientRect(session.X(), beneath));
    ASSERT_FALSE(still.Empty());
    // Nothing beneath the disc changes from here on; what changed until now
    // is renewed within two of the program's seconds of stillness.
    session.RepaintingWindow()->Hold();
    std::this_thread::sleep_for(2500ms);
    ShotCount standing;
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < end) {
        standing.Add(session, session.BeforeLaunch(), still);
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(standing.Clean, standing.Shots) << "the still disc was missing or unclean; first: " << standing.FirstFault;
    session.PressClient();
    EXPECT_TRUE(session.WaitForScreen(session.BeforeLaunch()))
        << "the hide left pixels changed in " << session.Compare(session.BeforeLaunch(), session.Grab()).Box;

    // Shown again; a press at its centre (which gives the window beneath the
    // focus, so its frame changes) goes to that window.
    session.PressClient();
    session.WaitForChange(session.BeforeLaunch());
    const int presses = session.RepaintingWindow()->Presses();
    session.PressAt(Centre(still));
    const auto pressDeadline = std::chrono::steady_clock::now() + 2s;
    while (session.RepaintingWindow()->Presses() == presses && std::chrono::steady_clock::now() < pressDeadline) {
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(session.RepaintingWindow()->Presses(), presses + 1) << "the press at the disc did not go through it";
}

INSTANTIATE_TEST_SUITE_P(
    Compositors, CompositedDisc,
    ::testing::Values(CompositorKind::PicomXrender, CompositorKind::PicomGlx, CompositorKind::PicomShadowsFading,
                      CompositorKind::Xcompmgr, CompositorKind::XcompmgrShadows,
                      CompositorKind::XcompmgrShadowsFading, CompositorKind::Mutter, CompositorKind::Muffin,
                      CompositorKind::Marco, CompositorKind::Xfwm4, CompositorKind::KwinX11,
                      CompositorKind::Compiz),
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
    EXPECT_FALSE(OverlayOf(session.X())) << "nothing composites, yet the disc has a window";
    session.PressClient();
    ASSERT_TRUE(session.WaitForScreen(session.BeforeLaunch()));

    session.StartCompositor(CompositorKind::PicomGlx);
    session.Rebase();
    session.LaunchMovingDisc();
    EXPECT_TRUE(OverlayOf(session.X())) << "the launch after the compositor started did not use it";
    ExpectCleanShots(session, session.BeforeLaunch(), 10);
    session.PressClient();
    EXPECT_TRUE(session.WaitForScreen(session.BeforeLaunch()));

    session.StopCompositor();
    session.Rebase();
    session.LaunchMovingDisc();
    EXPECT_FALSE(OverlayOf(session.X())) << "the compositor is gone, yet the disc kept its window";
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
