// The disc on composited X desktops: over a wallpaper and a window that
// repaints beneath the disc's path, every shot shows one clean disc under each
// compositing manager, a stop leaves the screen as it was, a window mapped
// over it does not hide it, and each launch follows the compositor as it is
// then. What every overlay does, here and under Wayland, is OverlayTest's.
#include "harness/Xlib.h"

#include <X11/extensions/shape.h>

#include <algorithm>
#include <optional>
#include <thread>

#include "harness/DeliveredEvents.h"
#include "harness/Eventually.h"
#include "harness/Harness.h"
#include "harness/PaintStorm.h"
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
        const auto oneDisc = IsOneDisc(CompareForDisc(reference, session.Shot()), TickArea(session.Primary()));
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

    // What the shot showed.
    DiscView Add(const StreicherSession& session, const Image& reference, const Rect& within) {
        const DiscView view = session.Compare(reference, session.Shot());
        const auto oneDisc = IsOneDisc(view, within);
        ++Shots;
        if (oneDisc) {
            ++Clean;
            return view;
        }
        WorstStray = std::max(WorstStray, view.NotInverted);
        if (FirstFault.empty()) {
            FirstFault = oneDisc.message();
        }
        return view;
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
        << "the stop left pixels changed in " << session.Compare(session.BeforeLaunch(), session.Shot()).Box;

    const Window beneath = session.RepaintingWindow()->Id();
    const Rect still = StillDiscAwayFromTheClientIn(session, ClientRect(session.X(), beneath));
    ASSERT_FALSE(still.Empty());
    // Nothing beneath the disc changes from here on; what changed until now
    // is renewed at the program's next look, a second at most after the
    // change: once the disc has stood clean through two such looks, there is
    // nothing left to renew.
    session.RepaintingWindow()->Hold();
    auto cleanSince = std::chrono::steady_clock::now();
    const bool settled = Eventually(
        [&] {
            const auto now = std::chrono::steady_clock::now();
            if (!IsOneDisc(session.Compare(session.BeforeLaunch(), session.Shot()), still)) {
                cleanSince = now;
            }
            return now - cleanSince >= 2200ms;
        },
        10s, 5ms);
    ASSERT_TRUE(settled) << "the still disc never stood clean for two seconds after what lay beneath stopped changing";
    ShotCount standing;
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < end) {
        standing.Add(session, session.BeforeLaunch(), still);
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(standing.Clean, standing.Shots) << "the still disc was missing or unclean; first: " << standing.FirstFault;
    // The figures, for the report of a run (--gtest_output).
    RecordProperty("running_clean", running.Clean);
    RecordProperty("running_shots", running.Shots);
    RecordProperty("still_clean", standing.Clean);
    RecordProperty("still_shots", standing.Shots);
    session.PressClient();
    EXPECT_TRUE(session.WaitForScreen(session.BeforeLaunch()))
        << "the hide left pixels changed in " << session.Compare(session.BeforeLaunch(), session.Shot()).Box;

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

namespace {

// A pop-up of another client's, of one colour, round the still disc and
// beyond it by a good part of the screen, but clear of the program's window,
// which the presses must reach.
Rect PopUpRound(const Rect& still, const Rect& client, const Rect& screen) {
    constexpr int beyond = 120;
    constexpr int gap = 4;
    Rect popUp = Rect{still.Left - beyond, still.Top - beyond, still.Right + beyond, still.Bottom + beyond}
                     .Intersection(screen);
    // Cut off on the side where the disc lies farthest from the window.
    const int toLeft = client.Left - still.Right;
    const int toRight = still.Left - client.Right;
    const int above = client.Top - still.Bottom;
    const int below = still.Top - client.Bottom;
    const int farthest = std::max({toLeft, toRight, above, below});
    if (farthest == toLeft) {
        popUp.Right = std::min(popUp.Right, client.Left - gap);
    } else if (farthest == toRight) {
        popUp.Left = std::max(popUp.Left, client.Right + gap);
    } else if (farthest == above) {
        popUp.Bottom = std::min(popUp.Bottom, client.Top - gap);
    } else {
        popUp.Top = std::max(popUp.Top, client.Bottom + gap);
    }
    return popUp;
}

}  // namespace

// A pop-up that another client maps over the disc after the program's
// windows were mapped: the still disc comes over it once the program hears
// of the change beneath, and a disc then launched runs over it, clean in
// nearly every shot, never missing. mutter and muffin show override-redirect
// windows in the order they were mapped, whatever their stacking order.
TEST_P(CompositedDisc, ShowsOverAPopUpMappedAfterIt) {
    StreicherSession session(Scene(GetParam()));
    const Rect still = StillDiscAwayFromTheClientIn(session);
    ASSERT_FALSE(still.Empty());
    const Rect popUp = PopUpRound(still, session.Client(), session.Primary());
    ASSERT_TRUE(popUp.Contains(still)) << popUp << " does not hold " << still;

    const XConnection other(session.Server().DisplayName());
    constexpr std::uint32_t colour = 0x996633u;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = colour;
    const Window window = XCreateWindow(other.Get(), other.Root(), popUp.Left, popUp.Top,
                                        static_cast<unsigned>(popUp.Width()), static_cast<unsigned>(popUp.Height()), 0,
                                        CopyFromParent, InputOutput, CopyFromParent,
                                        CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(other.Get(), window);
    other.Sync();
    const Point centre = Centre(still);
    // A corner of the disc's box, which the disc leaves as it is.
    const Point beside{still.Left + 1, still.Top + 1};
    Image seen;
    const auto discOverThePopUp = [&] {
        seen = session.Shot();
        return seen.At(centre) == (colour ^ 0xFFFFFFu) && seen.At(beside) == colour;
    };
    EXPECT_TRUE(Eventually(discOverThePopUp, 3s, 20ms))
        << "the still disc stays beneath the pop-up: its centre shows " << std::hex << seen.At(centre);

    session.PressClient();
    ASSERT_TRUE(Eventually([&] { return session.Shot().At(centre) == colour; }, 3s)) << "the hide left the disc";
    session.WaitStill();
    session.Rebase();
    session.LaunchMovingDisc();
    ShotCount running;
    // A loaded compositor may present the odd frame between one window's
    // handing the disc on and the next one's taking it; a disc beneath the
    // pop-up is missing from shot after shot.
    int blankInARow = 0;
    int longestBlank = 0;
    int overThePopUp = 0;
    for (int shot = 0; shot < 82; ++shot) {
        const DiscView view = running.Add(session, session.BeforeLaunch(), TickArea(session.Primary()));
        blankInARow = view.Blank() ? blankInARow + 1 : 0;
        longestBlank = std::max(longestBlank, blankInARow);
        overThePopUp += view.Box.Intersection(popUp).Empty() ? 0 : 1;
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_LE(longestBlank, 1) << longestBlank << " shots in a row without a disc; " << overThePopUp
                               << " shots with it over the pop-up " << popUp;
    EXPECT_GE(running.Clean * 20, running.Shots * 19)
        << running.Clean << " of " << running.Shots << " shots clean; first unclean: " << running.FirstFault;
    RecordProperty("over_pop_up_clean", running.Clean);
    RecordProperty("over_pop_up_shots", running.Shots);
    RecordProperty("over_pop_up", overThePopUp);
    XDestroyWindow(other.Get(), window);
    other.Sync();
}

INSTANTIATE_TEST_SUITE_P(
    Compositors, CompositedDisc,
    ::testing::Values(CompositorKind::PicomXrender, CompositorKind::PicomGlx, CompositorKind::PicomShadowsFading,
                      CompositorKind::Xcompmgr, CompositorKind::XcompmgrShadows,
                      CompositorKind::XcompmgrShadowsFading, CompositorKind::Mutter, CompositorKind::Muffin,
                      CompositorKind::Marco, CompositorKind::Xfwm4, CompositorKind::KwinX11,
                      CompositorKind::Compiz),
    [](const auto& info) { return Name(info.param); });

// A compositor that fades windows in as they are mapped: the first launch of
// a session shows a clean disc from its first frame on, no blend of the disc
// with the screen while a window of the overlay fades in. The click comes a
// second after the program's window shows, as a person's would at the soonest.
class FadingCompositor : public ::testing::TestWithParam<CompositorKind> {};

TEST_P(FadingCompositor, TheFirstLaunchShowsACleanDiscFromItsFirstFrame) {
    StreicherSession session(Scene(GetParam(), std::nullopt));
    std::this_thread::sleep_for(1s);
    const Image before = session.Shot();
    session.ClickSauron();
    int changed = 0;
    int clean = 0;
    std::string firstFault;
    const Rect sauron = session.Sauron();
    const auto end = std::chrono::steady_clock::now() + 500ms;
    while (std::chrono::steady_clock::now() < end) {
        const Image shot = session.Shot();
        DiscView view = session.Compare(before, shot);
        // The button shows its pressed look for a moment after the click: a
        // disc clear of the button is judged without it.
        const DiscView beside = session.Compare(before, Outside(before, shot, sauron));
        const Rect nearSauron{sauron.Left - 1, sauron.Top - 1, sauron.Right + 1, sauron.Bottom + 1};
        if (beside.Box.Intersection(nearSauron).Empty()) {
            view = beside;
        }
        if (view.Blank()) {
            continue;
        }
        ++changed;
        // The launch's own square reaches nearer the edge than a tick's.
        if (const auto oneDisc = IsOneDisc(view, LaunchArea(session.Primary()))) {
            ++clean;
        } else if (firstFault.empty()) {
            firstFault = oneDisc.message();
        }
    }
    ASSERT_GT(changed, 0) << "no disc within half a second of the first click";
    EXPECT_EQ(clean, changed) << clean << " of " << changed << " shots clean; first unclean: " << firstFault;
    RecordProperty("first_launch_clean", clean);
    RecordProperty("first_launch_shots", changed);
}

INSTANTIATE_TEST_SUITE_P(Compositors, FadingCompositor,
                         ::testing::Values(CompositorKind::PicomShadowsFading, CompositorKind::XcompmgrShadowsFading),
                         [](const auto& info) { return Name(info.param); });

namespace {

// The program's window that shows the still disc within box.
std::optional<Window> OverlayOver(const XConnection& x, const Rect& box) {
    for (const Window window : ProgramOverlays(x)) {
        Window root = None;
        int left = 0, top = 0;
        unsigned width = 0, height = 0, border = 0, depth = 0;
        XGetGeometry(x.Get(), window, &root, &left, &top, &width, &height, &border, &depth);
        const Rect area{left, top, left + static_cast<int>(width), top + static_cast<int>(height)};
        if (area.Contains(box)) {
            return window;
        }
    }
    return std::nullopt;
}

// The box the program shows when it can show the disc no more, once it is there.
std::vector<Window> Boxes(const StreicherSession& session) {
    std::vector<Window> boxes;
    for (const auto& [window, name] : ViewableNamedWindows(session.X())) {
        if (window != session.MainWindow()) {
            boxes.push_back(window);
        }
    }
    return boxes;
}

// Whether a window of the program's shows the still disc as it should:
// mapped, above every other window, shaped round all of the disc.
bool ShowsIntact(const XConnection& x, const Rect& still) {
    const std::optional<Window> overlay = OverlayOver(x, still);
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    XQueryTree(x.Get(), x.Root(), &root, &parent, &children, &count);
    const bool topmost = overlay && count > 0 && children[count - 1] == *overlay;
    if (children != nullptr) {
        XFree(children);
    }
    if (!topmost) {
        return false;
    }
    XWindowAttributes attributes{};
    XGetWindowAttributes(x.Get(), *overlay, &attributes);
    Bool shaped = False, clipShaped = False;
    int left = 0, top = 0, clipLeft = 0, clipTop = 0;
    unsigned width = 0, height = 0, clipWidth = 0, clipHeight = 0;
    XShapeQueryExtents(x.Get(), *overlay, &shaped, &left, &top, &width, &height, &clipShaped, &clipLeft, &clipTop,
                       &clipWidth, &clipHeight);
    const Rect extents{attributes.x + left, attributes.y + top, attributes.x + left + static_cast<int>(width),
                       attributes.y + top + static_cast<int>(height)};
    return attributes.map_state == IsViewable && shaped && extents.Contains(still);
}

// What another client may do to the overlay's window: each is undone at once.
enum class Harm { Unmap, Lower, Reshape, Destroy };

void Do(Harm harm, const XConnection& other, Window overlay, const Rect& still) {
    switch (harm) {
    case Harm::Unmap:
        XUnmapWindow(other.Get(), overlay);
        break;
    case Harm::Lower:
        XLowerWindow(other.Get(), overlay);
        break;
    case Harm::Reshape: {
        // Only the disc's left half left.
        XWindowAttributes attributes{};
        XGetWindowAttributes(other.Get(), overlay, &attributes);
        XRectangle half{static_cast<short>(still.Left - attributes.x), static_cast<short>(still.Top - attributes.y),
                        static_cast<unsigned short>(still.Width() / 2), static_cast<unsigned short>(still.Height())};
        XShapeCombineRectangles(other.Get(), overlay, ShapeBounding, 0, 0, &half, 1, ShapeSet, Unsorted);
        break;
    }
    case Harm::Destroy:
        XDestroyWindow(other.Get(), overlay);
        break;
    }
    other.Sync();
}

const char* Named(Harm harm) {
    switch (harm) {
    case Harm::Unmap:
        return "unmapped";
    case Harm::Lower:
        return "lowered";
    case Harm::Reshape:
        return "reshaped";
    case Harm::Destroy:
        break;
    }
    return "destroyed";
}

// With shared memory, and without (a remote display): the screen beneath
// then travels over the connection, and the overlay must keep itself shown
// all the same.
class AnotherClient : public ::testing::TestWithParam<bool> {};

}  // namespace

// Windows of another client mapped over a still disc do not hide it, nor
// does that client unmapping, lowering, reshaping or destroying the window
// that shows it; where the window cannot be made again (its colour map
// freed), one box says so, the disc goes, and the next launch shows it again.
TEST_P(AnotherClient, NeitherCoversNorTakesAwayTheDisc) {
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
    // one the overlay goes over at once, and a pop-up it goes over once the
    // program hears that something changed beneath the disc.
    const XConnection other(session.Server().DisplayName());
    Image shown;
    std::vector<Window> covers;
    for (const std::uint32_t colour : {0x336699u, 0x996633u}) {
        XSetWindowAttributes popUp{};
        popUp.override_redirect = colour == 0x996633u;
        popUp.background_pixel = colour;
        covers.push_back(XCreateWindow(other.Get(), other.Root(), still.Left - 4, still.Top - 4,
                                       static_cast<unsigned>(still.Width() + 8),
                                       static_cast<unsigned>(still.Height() + 8), 0, CopyFromParent, InputOutput,
                                       CopyFromParent, CWOverrideRedirect | CWBackPixel, &popUp));
        XMapRaised(other.Get(), covers.back());
        other.Sync();
        // Over the window, the disc shows the window inverted.
        const auto discOverTheCover = [&](const Image& shot) {
            return shot.At({(still.Left + still.Right) / 2, (still.Top + still.Bottom) / 2}) == (colour ^ 0xFFFFFF) &&
                   shot.At({still.Left - 2, still.Top - 2}) == colour;
        };
        Eventually([&] { return discOverTheCover(shown = session.Shot()); }, 3s, 20ms);
        ASSERT_TRUE(discOverTheCover(shown)) << "the " << (popUp.override_redirect ? "pop-up" : "window")
                                             << " mapped over the disc hides it";
    }
    ASSERT_TRUE(session.WaitForScreen(shown, 1s));
    shown = session.Shot();

    for (const Harm harm : {Harm::Unmap, Harm::Lower, Harm::Reshape, Harm::Destroy}) {
        const std::optional<Window> overlay = OverlayOver(session.X(), still);
        ASSERT_TRUE(overlay) << "no window of the program's round the still disc";
        Do(harm, other, *overlay, still);
        // At once, not at the next renewal, which comes a second after a
        // change beneath: the window first, then the screen.
        EXPECT_TRUE(Eventually([&] { return ShowsIntact(other, still); }, 700ms))
            << "the disc's window " << Named(harm) << " by another client was not put right";
        EXPECT_TRUE(session.WaitForScreen(shown, 3s))
            << "the disc " << Named(harm) << " by another client was not shown again; the screen differs in "
            << session.Compare(shown, session.Shot()).Box;
    }
    EXPECT_TRUE(Boxes(session).empty()) << "a box for what was undone";

    // Made again with a colour map another client freed: the server refuses.
    const std::optional<Window> overlay = OverlayOver(session.X(), still);
    ASSERT_TRUE(overlay);
    XWindowAttributes attributes{};
    XGetWindowAttributes(other.Get(), *overlay, &attributes);
    XFreeColormap(other.Get(), attributes.colormap);
    XDestroyWindow(other.Get(), *overlay);
    other.Sync();
    std::vector<Window> boxes;
    Eventually([&] { return !(boxes = Boxes(session)).empty(); }, 3s);
    ASSERT_EQ(boxes.size(), 1u) << "no box; stderr:\n" << session.Program().StandardError();
    // No second box follows, and the disc goes with what showed it.
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(Boxes(session).size(), 1u);
    EXPECT_TRUE(ProgramOverlays(session.X()).empty()) << "windows of the overlay left behind";
    SendDeleteWindow(session.X(), boxes.front());
    ASSERT_TRUE(Eventually([&] { return Boxes(session).empty(); }, 3s)) << "the box did not close";
    const Image gone = session.WaitForChange(shown);
    EXPECT_TRUE(IsOneDisc(CompareForDisc(gone, shown), still));

    for (const Window cover : covers) {
        XDestroyWindow(other.Get(), cover);
    }
    other.Sync();
    ASSERT_TRUE(session.WaitForScreen(session.BeforeLaunch()));
    // The next launch runs a disc of its own and, as any launch does, leaves
    // the stopped one shown: it comes back where it stood.
    session.ClickSauron();
    const Point stillCentre{(still.Left + still.Right) / 2, (still.Top + still.Bottom) / 2};
    DiscView relaunched;
    EXPECT_TRUE(Eventually(
        [&] {
            const Image shot = session.Shot();
            relaunched = CompareForDisc(session.BeforeLaunch(), shot);
            return !relaunched.Blank() && relaunched.NotInverted == 0 && !still.Contains(relaunched.Box) &&
                   shot.At(stillCentre) == (session.BeforeLaunch().At(stillCentre) ^ 0xFFFFFFu);
        },
        3s))
        << "after the next launch " << relaunched.Changed << " pixels changed, " << relaunched.NotInverted
        << " not inverted, in " << relaunched.Box;
    EXPECT_TRUE(session.Program().Running()) << session.Program().StandardError();
}

INSTANTIATE_TEST_SUITE_P(CompositedDesktop, AnotherClient, ::testing::Values(true, false),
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

TEST(CompositedDesktop, ADiscLeftShownWhenTheCompositorStoppedIsShownWholeByTheNextLaunch) {
    StreicherSession session(Scene(CompositorKind::PicomXrender, std::nullopt));
    session.LaunchMovingDisc();
    session.PressClient();
    ASSERT_TRUE(session.WaitForScreen(session.BeforeLaunch()));
    // Shown again where it stopped, in the compositor's overlay.
    session.PressClient();
    const Image withLeftover = session.WaitForChange(session.BeforeLaunch());
    const Rect leftover = session.Compare(session.BeforeLaunch(), withLeftover).Box;

    // The launch takes the disc left shown out of the overlay and onto the
    // root, whole: once the second disc has moved off it, the screen differs
    // from the one with the leftover only by that disc.
    session.StopCompositor();
    session.ClickSauron();
    Rect seen;
    EXPECT_TRUE(Eventually(
        [&] {
            seen = session.Compare(withLeftover, session.Shot()).Box;
            return !seen.Empty() && seen.Intersection(leftover).Empty();
        },
        6s))
        << "the disc left shown in " << leftover << " is not whole; the screen differs in " << seen;
}

// Another client paints beneath a still disc in small strokes, 80,000 a
// second: the server tells the program of them in a few events, not one for
// each, and the program still follows the last change beneath the disc.
TEST(CompositedDesktop, PaintsBeneathAStillDiscAreToldInAFewEventsAndTheLastIsFollowed) {
    StreicherSession session(Scene(CompositorKind::PicomXrender, std::nullopt));
    const Rect still = StillDiscAwayFromTheClientIn(session);
    ASSERT_FALSE(still.Empty());
    PaintStorm storm(session.Server().DisplayName(), still);
    int opcode = 0, damageEvents = 0, errors = 0;
    ASSERT_TRUE(XQueryExtension(session.X().Get(), "DAMAGE", &opcode, &damageEvents, &errors));
    long told = 0;
    constexpr int paints = 160000;
    {
        const DeliveredEvents damage(session.Server().DisplayName(), static_cast<std::uint8_t>(damageEvents));
        storm.Paint(paints, 80000);
        told = damage.To(session.MainWindow());
    }
    EXPECT_LE(told * 100, paints) << told << " Damage events told the program of " << paints << " paints";
    RecordProperty("damage_events", static_cast<int>(told));

    constexpr std::uint32_t colour = 0x336699u;
    storm.Fill(colour);
    const Point centre = Centre(still);
    EXPECT_TRUE(Eventually([&] { return session.Shot().At(centre) == (colour ^ 0xFFFFFFu); }, 5s, 20ms))
        << "the still disc kept inverting what the paints left beneath it";
}

TEST(CompositedDesktop, TheDiscGoesWithTheProgram) {
    StreicherSession session(Scene(CompositorKind::PicomXrender));
    session.LaunchMovingDisc();
    const Image scene = session.PatternOnly();
    const ExitStatus status = session.Close();
    EXPECT_TRUE(ExitedWith(0, status));
    EXPECT_TRUE(session.WaitForScreen(scene)) << "the screen after the program ended differs in "
                                              << CompareForDisc(scene, session.Shot()).Box;
}

// The overlay's windows, made when the program's window shows, go with a
// program that ends before any launch, and their release is no error.
TEST(CompositedDesktop, AProgramEndedBeforeAnyLaunchEndsCleanly) {
    StreicherSession session(Scene(CompositorKind::PicomXrender, std::nullopt));
    ASSERT_TRUE(Eventually([&] { return !ProgramOverlays(session.X()).empty(); }, 2s))
        << "no window of the overlay before the first launch";
    const ExitStatus status = session.Close();
    EXPECT_TRUE(ExitedWith(0, status)) << session.Program().StandardError();
    EXPECT_EQ(session.Program().StandardError(), "");
}
