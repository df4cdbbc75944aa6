/*
 * Brings up one test desktop and drives the program on it. The constructor builds in order of
 * need: compositor, X connection, patterned window, optional relay, program; each stage is waited
 * for before the next relies on it. It ends with beforeLaunch_, the settled picture that WatchDisc
 * later compares its shots with. Clicks are given in the program's design coordinates, turned into
 * X root coordinates by ClientPoint, and sent by XTest or by the compositor's virtual pointer.
 * Shots come from KWin's own interface or from grim, depending on kind_.
 */
#include "harness/WaylandSession.h"

#include <X11/Xatom.h>

#include <stdexcept>
#include <thread>

#include "harness/Eventually.h"
#include "harness/Input.h"
#include "harness/InstalledKWin.h"
#include "harness/InstalledProgram.h"
#include "harness/KWinScreenshot.h"
#include "harness/Monitors.h"
#include "harness/ProgramUnderTest.h"
#include "harness/ShotWaits.h"
#include "harness/VirtualPointer.h"
#include "harness/WaylandScreenshot.h"
#include "harness/WindowPixels.h"
#include "harness/Windows.h"

namespace e2e {
namespace {

// The limit of a single wait, not of the whole start: the constructor's four waits each get the
// full 20 s, so a slow start may take about 80 s before it fails.
constexpr auto StartTimeout = std::chrono::seconds(20);

template <typename Condition>
void WaitUntil(Condition&& condition, const char* what) {
    EventuallyOrThrow(std::forward<Condition>(condition), StartTimeout, what);
}

}  // namespace

// judged_ reads kind_, so kind_ has to stay declared before it. Only KWin is asked why it gives no
// shots; the other compositors are judged without asking.
WaylandSession::WaylandSession(WaylandSessionOptions options)
    : kind_(options.Compositor), judged_(kind_ != WaylandCompositor::KWin || WhyKWinGivesNoShots().empty()) {
    const bool kwin = kind_ == WaylandCompositor::KWin;
    const bool installed = kwin && options.Installed;
    compositor_ = std::make_unique<HeadlessCompositor>(
        kind_, options.Output, options.Scale, options.Transform,
        installed ? std::vector<std::filesystem::path>{InstalledPrefix()} : std::vector<std::filesystem::path>{});
    x_ = std::make_unique<XConnection>(compositor_->XDisplayName());
    // The window manager on Xwayland announces itself on the root.
    WaitUntil([&] { return LongProperty(*x_, x_->Root(), "_NET_SUPPORTING_WM_CHECK").has_value(); },
              "the window manager did not come up on the compositor's Xwayland");
    // Read only once the window manager is up; the patterned window's size and the wait for it to
    // fill the output both rest on it.
    primary_ = PrimaryMonitor(*x_);

    background_ = std::make_unique<PatternedWindow>(*x_, Rect{0, 0, primary_.Width(), primary_.Height()});
    if (kwin) {
        // KWin keeps a desktop window where it asks to be, beneath all others.
        const Atom type = XInternAtom(x_->Get(), "_NET_WM_WINDOW_TYPE", False);
        const Atom desktop = XInternAtom(x_->Get(), "_NET_WM_WINDOW_TYPE_DESKTOP", False);
        // Set before the window is mapped, since a window manager reads the type when it takes the
        // window up. With format 32 Xlib reads the data as longs, which is the size of an Atom.
        XChangeProperty(x_->Get(), background_->Id(), type, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&desktop), 1);
    }
    XMapWindow(x_->Get(), background_->Id());
    x_->Sync();
    // Tiled alone by sway, or as a desktop by KWin, it fills the output.
    WaitUntil([&] { return WindowIsViewable(*x_, background_->Id()) && ClientRect(*x_, background_->Id()) == primary_; },
              "the patterned window does not fill the output");

    std::vector<std::string> environment = compositor_->ClientEnvironment();
    ChildOptions onDesktop;
    onDesktop.Set = environment;
    if (options.ThroughRelay) {
        relay_ = std::make_unique<WaylandRelay>(compositor_->WaylandSocket(), compositor_->File("relay"));
        // Only the program's copy of the environment is changed, so the harness's own tools still
        // reach the compositor directly.
        for (std::string& assignment : onDesktop.Set) {
            if (assignment.rfind("WAYLAND_DISPLAY=", 0) == 0) {
                assignment = "WAYLAND_DISPLAY=" + relay_->Socket().string();
            }
        }
    }
    if (!options.ProgramBus.empty()) {
        // The old address goes before the new one is added, so that the list never names the
        // variable twice.
        std::erase_if(onDesktop.Set, [](const std::string& assignment) {
            return assignment.starts_with("DBUS_SESSION_BUS_ADDRESS=");
        });
        onDesktop.Set.push_back("DBUS_SESSION_BUS_ADDRESS=" + options.ProgramBus);
    }
    // The assignment replaces the whole list, so a relay's socket and a ProgramBus put in above
    // are dropped as well. The variables unset are those by which a Wayland client finds its
    // socket.
    if (!options.ProgramReachesCompositor) {
        onDesktop.Set = {"DISPLAY=" + compositor_->XDisplayName()};
        onDesktop.Unset = {"WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_RUNTIME_DIR"};
    }
    program_ = std::make_unique<ChildProcess>(
        installed ? std::vector<std::string>{(InstalledPrefix() / "bin" / "streicher").string()}
                  : NativeProgramCommand(),
        onDesktop);
    // What the last look at the compositor's picture saw of the window.
    std::string shown;
    // A failed start says little by itself, so the catch adds the last comparison, the program's
    // stderr and the compositor's log. The comparison is empty if the failure came before the
    // first look.
    try {
        window_ = WaitForWindow(*x_, "Streicher", StartTimeout);
        if (!judged_) {
            // Only Xwayland can tell: the window is mapped and has its size.
            WaitUntil([&] { return WindowIsViewable(*x_, window_) && ClientRect(*x_, window_).Width() > 0; },
                      "the program's window did not come up");
            // beforeLaunch_ stays empty here, so an unjudged session has no picture to compare
            // with.
            return;
        }
        // Shown once the compositor's picture holds still with the window's
        // pixels where the window is: a compositor may show an Xwayland
        // window some frames after it is mapped, or elsewhere.
        Image previous = Shot();
        WaitUntil(
            [&] {
                // Sets the two shots apart in time; taken back to back, they could be equal just
                // because the compositor had drawn no new frame yet.
                std::this_thread::sleep_for(std::chrono::milliseconds(60));
                Image now = Shot();
                const bool still = now == previous;
                // Moved before the comparison, so that it looks at the newest shot and the next
                // round measures stillness against that one.
                previous = std::move(now);
                const auto where = ShowsWindowWhereItIs(previous, WindowPixels(*x_, window_), compositor_->Scale());
                shown = where.message();
                // Both must hold in the same round: a still picture may lack the window, and a
                // window in its place may still be amid a change.
                return still && where;
            },
            "the program's window did not settle where it is");
        beforeLaunch_ = std::move(previous);
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(std::string(error.what()) + ": " + shown + "\nprogram stderr:\n" +
                                 program_->StandardError() + "\ncompositor:\n" + compositor_->Log());
    }
}

// The program goes first, while its relay and display are still there, and the patterned window
// before the connection it was made on. compositor_ is left to the members' own destruction, which
// comes after this body, so it outlasts them all.
WaylandSession::~WaylandSession() {
    program_.reset();
    relay_.reset();
    background_.reset();
    x_.reset();
}

Image WaylandSession::Shot() const {
    return kind_ == WaylandCompositor::KWin ? KWinShot(*compositor_) : WaylandShot(*compositor_);
}

Image WaylandSession::StillShot() const {
    return StillShotOf([this] { return Shot(); }, std::chrono::milliseconds(0), StartTimeout);
}

Rect WaylandSession::Client() const {
    return ClientRect(*x_, window_);
}

Point WaylandSession::ClientPoint(Point design) const {
    return InClient(ClientRect(*x_, window_), design);
}

void WaylandSession::ClickSauron() {
    Click(ClientPoint(SauronCentreInDesign));
}

// Each round clicks first and then gives launched 2 s, so even a condition that already holds
// costs one click. The outer wait adds no pause, and the next click follows as soon as a round
// fails.
bool WaylandSession::ClickSauronUntil(const std::function<bool()>& launched, std::chrono::milliseconds timeout) {
    return Eventually(
        [&] {
            ClickSauron();
            return Eventually(launched, std::chrono::seconds(2));
        },
        timeout, std::chrono::milliseconds(0));
}

void WaylandSession::PressClient() {
    Click(ClientPoint(BesideSauronInDesign));
}

// The point is in X root coordinates on either path.
void WaylandSession::Click(Point at) {
    if (!compositor_->XTestPressesReachWindows()) {
        PressAt(at);
    } else {
        ClickAt(*x_, at);
    }
}

// The move is sent anew in each round, because one sent before Xwayland knows the device is lost.
// Xwayland's own answer is what counts, and without it the throw comes before any press could land
// elsewhere.
void WaylandSession::PressAt(Point at) {
    VirtualPointer& pointer = compositor_->Pointer();
    // The compositor moves Xwayland's pointer too, once Xwayland has taken
    // up the new device; the press comes when it has.
    const bool moved = Eventually(
        [&] {
            pointer.MoveTo(at);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return PointerPosition(*x_) == at;
        },
        std::chrono::seconds(5), std::chrono::milliseconds(0));
    if (!moved) {
        throw std::runtime_error("Xwayland's pointer did not follow the virtual pointer");
    }
    // The Xwayland of labwc 0.8 and Wayfire 0.10 gives a press that comes
    // right after the pointer entered a window to the window it left: a
    // motion within the window comes between.
    pointer.MoveTo({at.X + 1, at.Y});
    // Back to the exact point: for 100,50 the pointer goes to 101,50 and returns, so the press
    // lands on 100,50.
    pointer.MoveTo(at);
    pointer.Click();
    // Under sway and KWin the pointer stays at the point.
    if (kind_ == WaylandCompositor::Labwc || kind_ == WaylandCompositor::Wayfire) {
        compositor_->ParkPointer();
    }
}

// Leaves the button down on the X server, so a LetGoAwayFromSauron has to follow before other
// clicks make sense.
void WaylandSession::HoldSauron() {
    MovePointer(*x_, ClientPoint(SauronCentreInDesign));
    PressButton(*x_, Button1);
}

void WaylandSession::LetGoAwayFromSauron() {
    // The move has to come before the release; the other way round it would be a plain click on
    // Sauron.
    MovePointer(*x_, ClientPoint(BesideSauronInDesign));
    ReleaseButton(*x_, Button1);
}

Image WaylandSession::WaitForChange(const Image& reference, std::chrono::milliseconds timeout) const {
    return WaitForInversions([this] { return Shot(); }, reference, timeout);
}

bool WaylandSession::WaitForScreen(const Image& expected, std::chrono::milliseconds timeout) const {
    return WaitForShot([this] { return Shot(); }, expected, timeout);
}

// The time is checked before a shot, so the last one may end after it. Only a box equal to the one
// just before is dropped: boxes A, A, B, A give A, B, A.
std::vector<Rect> WaylandSession::WatchDisc(std::chrono::milliseconds duration, const Rect& within, int* shots,
                                            int* unclean) {
    std::vector<Rect> boxes;
    int taken = 0;
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
        RepaintBeneath();
        const DiscView view = CompareForDisc(beforeLaunch_, Shot());
        ++taken;
        const auto oneDisc = IsOneDisc(view, within);
        // An unclean shot still counts in taken but adds no box. Without a counter to put it in,
        // the first such shot fails the test and ends the watch, and the boxes so far are
        // returned.
        if (!oneDisc && unclean != nullptr) {
            ++*unclean;
            continue;
        }
        if (!oneDisc) {
            ADD_FAILURE() << "shot " << taken << " while the disc runs: " << oneDisc.message();
            break;
        }
        if (boxes.empty() || boxes.back() != view.Box) {
            boxes.push_back(view.Box);
        }
    }
    if (shots != nullptr) {
        *shots = taken;
    }
    return boxes;
}

Image WaylandSession::LaunchMovingDisc() {
    return LaunchMovingDiscIn(*this);
}

}  // namespace e2e
