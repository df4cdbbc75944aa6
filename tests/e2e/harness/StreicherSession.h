#pragma once

#include "harness/Xlib.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "harness/ChildProcess.h"
#include "harness/Compositor.h"
#include "harness/DiscCheck.h"
#include "harness/Geometry.h"
#include "harness/OverlaySession.h"
#include "harness/Repainter.h"
#include "harness/Screenshot.h"
#include "harness/SlowLink.h"
#include "harness/XConnection.h"
#include "harness/XvfbServer.h"

namespace e2e {

struct SessionOptions {
    ScreenSize Screen{640, 480};
    // A server whose root can change its size (Xephyr), instead of Xvfb.
    bool ResizableRoot = false;
    // More of Xvfb's arguments, e.g. {"-extension", "MIT-SHM"} for a server
    // without shared memory.
    std::vector<std::string> ServerArguments;
    // Lines for `xrdb -merge`, e.g. "Xft.dpi: 192".
    std::vector<std::string> Resources;
    // Arguments of `xrandr --setmonitor`, each e.g. "*Right 800/200x800/200+800+0 none".
    std::vector<std::string> Monitors;
    // Runs openbox, so the window gets a frame with a title bar.
    bool WindowManager = false;
    // A gradient wallpaper that compositors paint too, instead of the pattern.
    bool Wallpaper = false;
    CompositorKind Compositor = CompositorKind::NoCompositor;
    // Where a window repaints itself every 100 ms, started before the program.
    std::optional<Rect> Repainting;
    // Off for screens too large to read whole; PatternOnly and BeforeLaunch stay empty.
    bool WholeScreenShots = true;
    std::vector<std::string> Program = {};  // empty: the program under test
    // The program reaches the server through a SlowLink, which delays nothing
    // until the test asks it to.
    bool ThroughSlowLink = false;
    // At least the program under test's own, when it is the one started.
    std::chrono::milliseconds StartTimeout{10000};
    // How long the window must look the same to count as painted; a slow
    // start (under valgrind) draws the button's label late.
    std::chrono::milliseconds Settle{45};
};

// One run of the program on an Xvfb of its own: the server with a patterned
// root, optionally monitors, resources and a window manager, then the program,
// started and waited for until its window "Streicher" is painted. Everything
// it started is ended with it, whatever the test's outcome. With a
// repainting window and a compositor it is a desktop of the overlay's, the
// repainting window the one beneath.
class StreicherSession : public OverlaySession {
public:
    explicit StreicherSession(SessionOptions options = {});
    ~StreicherSession() override;

    XServer& Server() { return *server_; }
    const XConnection& X() const { return *x_; }
    ChildProcess& Program() { return *program_; }
    // The link the program goes through, where the options ask for one.
    SlowLink& Link() { return *link_; }
    Window MainWindow() const { return window_; }
    Rect Client() const override;
    Rect Primary() const override { return primary_; }
    // The screen before the program started, and once its window was painted.
    const Image& PatternOnly() const { return patternOnly_; }
    const Image& BeforeLaunch() const override { return beforeLaunch_; }
    // Takes the screen and its primary monitor as they are now as the ones
    // before a launch.
    void Rebase();
    // Starts or stops the compositing manager, and waits for the screen to settle.
    void StartCompositor(CompositorKind kind);
    void StopCompositor();
    Repainter* RepaintingWindow() const { return repainter_.get(); }
    // Of the repainting window; they throw where the session has none.
    bool PressedBeneath() override;
    void ChangeBeneath() override;
    // The levels a colour may wander under the compositor (see CompositorKind).
    int Tolerance() const override { return tolerance_; }
    // What changed from before to after, within that tolerance.
    DiscView Compare(const Image& before, const Image& after) const { return CompareForDisc(before, after, tolerance_); }
    // Waits until two shots a little apart are the same.
    void WaitStill() const;

    // A point of the client area given in the design's 96-dpi pixels.
    Point ClientPoint(int x, int y) const;
    Point SauronCentre() const;
    // The button, in root coordinates.
    Rect Sauron() const;
    void ClickSauron() override { ClickSauron(Button1); }
    void ClickSauron(unsigned button);
    // A press and release on the client area outside the button.
    void PressClient() override { PressClient(Button1); }
    void PressClient(unsigned button);
    void PressAt(Point at) override { PressAt(at, Button1); }
    void PressAt(Point at, unsigned button);
    // With the pointer on the client area, so that the window gets the key.
    void TapKey(KeySym key);
    void MoveWindowTo(Point topLeft);
    // Waits for the window to show its green client again after a change.
    void WaitPainted();

    // The screen; under a compositor, a frame it has finished presenting (see
    // FinishedFrame).
    Image Shot() const override;
    Image StillShot() const override;
    // The first shot that differs from reference; fails the test on timeout.
    Image WaitForChange(const Image& reference,
                        std::chrono::milliseconds timeout = std::chrono::seconds(3)) const override;
    // Whether the screen comes to equal expected within the timeout.
    bool WaitForScreen(const Image& expected,
                       std::chrono::milliseconds timeout = std::chrono::seconds(3)) const override;
    // Launches with a click and returns the first shot of the disc; retries
    // (stopping first) until the disc moves, since a launch may draw a zero step.
    Image LaunchMovingDisc() override;
    // Distinct disc boxes seen over the time against BeforeLaunch, each frame
    // checked to be one disc inside `within`.
    std::vector<Rect> WatchDisc(std::chrono::milliseconds duration, const Rect& within) const;

    // Asks the window to close, as a window manager's close box does.
    ExitStatus Close(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Closes the test's own connection, so the server can be killed under the program.
    void DropConnection();

private:
    Repainter& Beneath() const;

    std::unique_ptr<XServer> server_;
    std::unique_ptr<XConnection> x_;
    std::unique_ptr<ChildProcess> windowManager_;
    std::unique_ptr<Compositor> compositor_;
    std::unique_ptr<Repainter> repainter_;
    std::unique_ptr<SlowLink> link_;
    std::unique_ptr<ChildProcess> program_;
    Window window_ = 0;
    Rect primary_;
    Image patternOnly_;
    Image beforeLaunch_;
    std::chrono::milliseconds settle_;
    int tolerance_ = 0;
    bool stopsWine_ = false;
};

}  // namespace e2e
