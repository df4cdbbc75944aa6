#pragma once

#include "harness/Xlib.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "harness/ChildProcess.h"
#include "harness/DiscCheck.h"
#include "harness/Geometry.h"
#include "harness/HeadlessMutter.h"
#include "harness/OverlaySession.h"
#include "harness/PatternedWindow.h"
#include "harness/ScreenCastTap.h"
#include "harness/Screenshot.h"
#include "harness/XConnection.h"

namespace e2e {

struct MutterSessionOptions {
    ScreenSize Output{640, 480};
    // Off: the session runs no PipeWire, and the test takes no frames.
    bool PipeWire = true;
    GnomeDesktop Desktop = GnomeDesktop::Mutter;
    // Off: no Wayland-native window beneath, only the patterned X window.
    bool WaylandWindow = true;
    // The session bus the program is told of; empty: the session's own.
    std::string ProgramBus{};
};

// What a watch of the moving disc saw.
struct DiscWatch {
    int Shots = 0;
    int Clean = 0;        // shots that showed one clean disc
    std::vector<Rect> Boxes;  // the distinct places of the clean ones
    std::string FirstFault;
};

// One run of the program under a headless Mutter or GNOME Shell, on its Xwayland: beneath
// the program's window a Wayland-native window of the test's own, maximized
// over the monitor and repainting its pattern at every frame, and a
// patterned X window over part of it; judged by the frames of a screen cast
// of the test's own. The patterned X window is the one beneath the overlay's
// disc.
class MutterSession : public OverlaySession {
public:
    explicit MutterSession(MutterSessionOptions options = {});
    ~MutterSession() override;

    HeadlessMutter& Mutter() { return *mutter_; }
    const XConnection& X() const { return *x_; }
    ChildProcess& Program() { return *program_; }
    Window MainWindow() const { return window_; }
    Window Beneath() const { return beneath_->Id(); }
    Rect Primary() const override { return primary_; }
    // Where the client of an X window can go: below GNOME Shell's top bar
    // and a title bar.
    Rect WorkArea() const override;
    const Image& BeforeLaunch() const override { return beforeLaunch_; }
    // The screen before the program started.
    const Image& BeforeProgram() const { return beforeProgram_; }
    // Its shots are judged exactly.
    int Tolerance() const override { return 0; }
    Rect Client() const override;

    Image Shot() const override;
    Image StillShot() const override;
    // Repaints the patterned X window, as a busy window would.
    void RepaintBeneath() { beneath_->Repaint(); }
    // Gives the X window another picture, or its pattern back.
    void ChangeBeneath() override { beneath_->Change(); }
    // Whether a button press reached the X window beneath since last asked.
    bool PressedBeneath() override { return beneath_->Pressed(); }

    void ClickSauron() override;
    void PressClient() override;
    // Moves the X window beneath under the point, above the program's
    // window, and clicks there with XTest.
    void PressAt(Point at) override;

    Image WaitForChange(const Image& reference,
                        std::chrono::milliseconds timeout = std::chrono::seconds(3)) const override;
    bool WaitForScreen(const Image& expected,
                       std::chrono::milliseconds timeout = std::chrono::seconds(3)) const override;
    Image LaunchMovingDisc() override;
    // Shots against BeforeLaunch over the time, the X window repainted before
    // each; counts those that show one clean disc inside `within`.
    DiscWatch Watch(std::chrono::milliseconds duration, const Rect& within);
    // The distinct places of the disc, each shot required to be clean.
    std::vector<Rect> WatchDisc(std::chrono::milliseconds duration, const Rect& within);

private:
    void ActivateBeneath();
    // Moves the X window beneath so that it holds the point, above the
    // program's window; true once the server has it there.
    bool PutBeneathAt(Point point);

    std::unique_ptr<HeadlessMutter> mutter_;
    std::unique_ptr<XConnection> x_;
    std::unique_ptr<ScreenCastTap> tap_;
    std::unique_ptr<ChildProcess> patternWindow_;
    std::unique_ptr<PatternedWindow> beneath_;
    std::unique_ptr<ChildProcess> program_;
    Window window_ = 0;
    Rect primary_;
    // The highest a client of Mutter's X windows comes.
    int topmostClient_ = 0;
    Image beforeLaunch_;
    Image beforeProgram_;
};

}  // namespace e2e
