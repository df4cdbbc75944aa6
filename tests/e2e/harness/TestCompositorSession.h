#pragma once

#include "harness/Xlib.h"

#include <chrono>
#include <memory>
#include <vector>

#include "compositor/TestCompositor.h"
#include "harness/ChildProcess.h"
#include "harness/DiscCheck.h"
#include "harness/Geometry.h"
#include "harness/OverlaySession.h"
#include "harness/Screenshot.h"
#include "harness/XConnection.h"

namespace e2e {

// One run of the program on a rootless Xwayland of the test's own, started
// against the tests' own compositor, whose screen is a picture the test
// paints with the program's layer surface over it. That screen is what the
// shots show and what the compositor's captures return. Xwayland has no seat
// there: the clicks are sent to the program's window, and no press can go
// through the program's surface to what lies beneath it.
class TestCompositorSession : public OverlaySession {
public:
    explicit TestCompositorSession(TestCompositorOptions options = {});
    ~TestCompositorSession() override;

    TestCompositor& Compositor() { return *compositor_; }
    const XConnection& X() const { return *x_; }
    ChildProcess& Program() { return *program_; }
    Window MainWindow() const { return window_; }
    // The X monitor the disc runs on, in Xwayland's pixels.
    Rect Primary() const override { return primary_; }
    // The screen before the launch: the painted picture alone.
    const Image& BeforeLaunch() const override { return beforeLaunch_; }
    // The compositor's shots are exact.
    int Tolerance() const override { return 0; }
    // Where the program's window would be: rootless Xwayland's windows are
    // not shown here.
    Rect Client() const override;

    Image Shot() const override { return compositor_->Shot(); }
    Image StillShot() const override;
    // Paints the picture beneath anew: the pattern, or a plain colour.
    void ChangeBeneath() override;

    void ClickSauron() override;
    void PressClient() override;
    // No press reaches anything here: these throw.
    void PressAt(Point at) override;
    bool PressedBeneath() override;

    // The first shot that differs from reference by inversions only; the
    // last on timeout.
    Image WaitForChange(const Image& reference,
                        std::chrono::milliseconds timeout = std::chrono::seconds(3)) const override;
    bool WaitForScreen(const Image& expected,
                       std::chrono::milliseconds timeout = std::chrono::seconds(3)) const override;
    Image LaunchMovingDisc() override;
    // The distinct disc boxes seen against BeforeLaunch over the time; each
    // shot must show one disc inside `within` (in the output's pixels).
    std::vector<Rect> WatchDisc(std::chrono::milliseconds duration, const Rect& within, int* shots = nullptr);

private:
    Point ClientPoint(Point design) const;

    std::unique_ptr<TestCompositor> compositor_;
    std::unique_ptr<ChildProcess> xwayland_;
    std::unique_ptr<XConnection> x_;
    std::unique_ptr<ChildProcess> program_;
    Window window_ = 0;
    Rect primary_;
    Image beforeLaunch_;
    bool plainBackground_ = false;
};

// The pattern the sessions paint: no two neighbours alike, none of them its
// own inversion's neighbour either.
std::uint32_t PatternPixel(int x, int y);
// A rectangle of Xwayland's pixels in the output's pixels.
Rect Scaled(const Rect& rect, int scale);

}  // namespace e2e
