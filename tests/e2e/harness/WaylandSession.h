#pragma once

#include "harness/Xlib.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "harness/ChildProcess.h"
#include "harness/DiscCheck.h"
#include "harness/Geometry.h"
#include "harness/HeadlessCompositor.h"
#include "harness/OverlaySession.h"
#include "harness/PatternedWindow.h"
#include "harness/Screenshot.h"
#include "harness/WaylandRelay.h"
#include "harness/XConnection.h"

namespace e2e {

struct WaylandSessionOptions {
    ScreenSize Output{640, 480};
    int Scale = 1;
    std::string Transform = "normal";
    // On: the program reaches the compositor through a relay of the test's
    // own, which can play a hostile compositor.
    bool ThroughRelay = false;
    // Off: the program gets no WAYLAND_DISPLAY and knows only its Xwayland.
    bool ProgramReachesCompositor = true;
    // Sway, labwc, Wayfire or KWin.
    WaylandCompositor Compositor = WaylandCompositor::Sway;
    // Under KWin: the program installed (cmake --install) into a prefix the
    // desktop knows, and started by its installed path; off, the build's
    // own, which no desktop entry names.
    bool Installed = true;
    // The session bus the program is told of; empty: the compositor's own.
    std::string ProgramBus{};
};

// One run of the program under a headless sway, labwc, Wayfire or KWin, on its
// Xwayland: a patterned window of the test's own over the whole output
// beneath the program's window (tiled by sway; as big as the output under
// labwc and Wayfire; a desktop window under KWin), judged by the compositor's
// own shots of what it shows (grim; KWin's ScreenShot2). The program's buttons
// get XTest input through Xwayland, moved there by XTest first, as KWin 6.7
// takes it (where XTest's presses reach no window or the wrong one, as under
// labwc and Wayfire, a virtual pointer's); PressAt goes through the
// compositor. A KWin that gives out no screenshots (see WhyKWinGivesNoShots)
// runs the program unjudged: no shot is taken.
class WaylandSession : public OverlaySession {
public:
    explicit WaylandSession(WaylandSessionOptions options = {});
    ~WaylandSession() override;

    HeadlessCompositor& Compositor() { return *compositor_; }
    // Only with ThroughRelay.
    WaylandRelay& Relay() { return *relay_; }
    const XConnection& X() const { return *x_; }
    ChildProcess& Program() { return *program_; }
    Window MainWindow() const { return window_; }
    // The X monitor the disc runs on, in Xwayland's pixels.
    Rect Primary() const override { return primary_; }
    // Whether the compositor's shots judge the session.
    bool Judged() const { return judged_; }
    // What the output showed once the program's window was there.
    const Image& BeforeLaunch() const override { return beforeLaunch_; }
    // The compositors' shots are exact.
    int Tolerance() const override { return 0; }
    Rect Client() const override;
    void Rebase() { beforeLaunch_ = Shot(); }

    Image Shot() const override;
    // Repaints the whole patterned window beneath, as a busy window would:
    // the same pixels, drawn anew.
    void RepaintBeneath() { background_->Repaint(); }
    // Gives the window beneath another picture, a plain colour, or its
    // pattern back.
    void ChangeBeneath() override { background_->Change(); }
    // The first of two shots in a row that are equal.
    Image StillShot() const override;
    // Whether a button press reached the patterned window since last asked.
    bool PressedBeneath() override { return background_->Pressed(); }

    void ClickSauron() override;
    // Clicks Sauron, and again every 2 s, until launched holds: where no
    // shot tells when KWin shows the program's window, at the start and once
    // a box of the program's is gone, and a click before that is lost. A
    // click that reaches the program while its box is up goes to the box's
    // modal loop, which drops it.
    bool ClickSauronUntil(const std::function<bool()>& launched, std::chrono::milliseconds timeout);
    void PressClient() override;
    // A click at the point, given as the session's clicks on the program are.
    void Click(Point at);
    // A press and release at the point, through the compositor's own input:
    // a virtual pointer of the test's. The pointer goes back where the
    // compositor parked it.
    void PressAt(Point at) override;
    // A press on Sauron held, and let go once the pointer has left it, which
    // launches nothing.
    void HoldSauron();
    void LetGoAwayFromSauron();

    // The first shot that differs from reference; fails the test on timeout.
    Image WaitForChange(const Image& reference,
                        std::chrono::milliseconds timeout = std::chrono::seconds(3)) const override;
    bool WaitForScreen(const Image& expected,
                       std::chrono::milliseconds timeout = std::chrono::seconds(3)) const override;
    // Launches and returns the first shot of a disc that moves.
    Image LaunchMovingDisc() override;
    // The distinct disc boxes seen against BeforeLaunch over the time, with
    // the window beneath repainted before every shot; each shot must show one
    // disc inside `within`, or with `unclean` given, those that do not are
    // counted there. Counts the shots in `shots`.
    std::vector<Rect> WatchDisc(std::chrono::milliseconds duration, const Rect& within, int* shots = nullptr,
                                int* unclean = nullptr);

private:
    Point ClientPoint(Point design) const;

    WaylandCompositor kind_;
    bool judged_;
    std::unique_ptr<HeadlessCompositor> compositor_;
    std::unique_ptr<WaylandRelay> relay_;
    std::unique_ptr<XConnection> x_;
    std::unique_ptr<PatternedWindow> background_;
    std::unique_ptr<ChildProcess> program_;
    Window window_ = 0;
    Rect primary_;
    Image beforeLaunch_;
};

}  // namespace e2e
