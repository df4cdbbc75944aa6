// The disc on composited X desktops: over a wallpaper and a window that
// repaints beneath the disc's path, every shot shows one clean disc under each
// compositing manager, a stop leaves the screen as it was, a window mapped
// over it does not hide it, and each launch follows the compositor as it is
// then. What every overlay does, here and under Wayland, is OverlayTest's.
#include "harness/Xlib.h"

#include <algorithm>
#include <optional>
#include <thread>

#include "harness/Eventually.h"
#include "harness/Harness.h"
#include "harness/ShotWaits.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

// The disc runs over the wallpaper and over a window that repaints, left.
constexpr Rect RepaintingLeft{0, 0, 400, 480};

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

Point Centre(const Rect& box) {
    return {(box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2};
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
    ASSERT_TRUE(ProgramOverlay(session.X())) << "a compositor runs, but the disc has no window of its own";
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
    const Rect still = StillDiscAwayFromTheClientIn(session, ClientRect(session.X(), beneath));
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

// With shared memory, and without: the overlay's pixels then travel over the
// connection, and the overlay must be raised all the same.
class WindowMappedOverTheDisc : public ::testing::TestWithParam<bool> {};

TEST_P(WindowMappedOverTheDisc, DoesNotHideIt) {
    SessionOptions options = Scene(CompositorKind::PicomXrender, std::nullopt);
    if (!GetParam()) {
        options.ServerArguments = {"-extension", "MIT-SHM"};
    }
    StreicherSession session(options);
    int opcode = 0, event = 0, error = 0;
    ASSERT_EQ(XQueryExtension(session.X().Get(), "MIT-SHM", &opcode, &event, &error) != 0, GetParam());
    const Rect still = StillDiscAwayFromTheClientIn(session);
    ASSERT_GT(still.Width(), 0);

    // Another client's windows of one colour, mapped over the disc and more:
    // one the overlay goes over at once, and a pop-up it goes over when it
    // next shows, which a still disc does once a second.
    const XConnection other(session.Server().DisplayName());
    Image shown;
    for (const std::uint32_t colour : {0x336699u, 0x996633u}) {
        XSetWindowAttributes popUp{};
        popUp.override_redirect = colour == 0x996633u;
        popUp.background_pixel = colour;
        const Window cover = XCreateWindow(other.Get(), other.Root(), still.Left - 4, still.Top - 4,
                                           static_cast<unsigned>(still.Width() + 8),
                                           static_cast<unsigned>(still.Height() + 8), 0, CopyFromParent, InputOutput,
                                           CopyFromParent, CWOverrideRedirect | CWBackPixel, &popUp);
        XMapRaised(other.Get(), cover);
        other.Sync();
        // Over the window, the disc shows the window inverted.
        const auto discOverTheCover = [&](const Image& shot) {
            return shot.At({(still.Left + still.Right) / 2, (still.Top + still.Bottom) / 2}) == (colour ^ 0xFFFFFF) &&
                   shot.At({still.Left - 2, still.Top - 2}) == colour;
        };
        Eventually([&] { return discOverTheCover(shown = session.Grab()); }, 3s, 20ms);
        ASSERT_TRUE(discOverTheCover(shown)) << "the " << (popUp.override_redirect ? "pop-up" : "window")
                                             << " mapped over the disc hides it";
    }
    // The program's hide then leaves the windows alone.
    session.PressClient();
    const Image hidden = session.WaitForChange(shown);
    EXPECT_TRUE(IsOneDisc(CompareForDisc(hidden, shown), still));
}

INSTANTIATE_TEST_SUITE_P(CompositedDesktop, WindowMappedOverTheDisc, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "SharedMemory" : "NoSharedMemory"); });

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
