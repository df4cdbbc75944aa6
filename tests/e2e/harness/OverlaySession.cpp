#include "harness/OverlaySession.h"

#include <gtest/gtest.h>

#include "harness/StreicherSession.h"
#include "harness/WaylandSession.h"
#include "harness/Windows.h"

namespace e2e {
namespace {

// picom over a wallpaper, the repainting window over the whole screen.
class XOverlaySession : public OverlaySession {
public:
    XOverlaySession() : session_(Options()) {}

    Rect Primary() const override { return session_.Primary(); }
    const Image& BeforeLaunch() const override { return session_.BeforeLaunch(); }
    Rect Client() const override { return session_.Client(); }
    Image Shot() const override { return session_.Grab(); }
    Image StillShot() const override {
        session_.WaitStill();
        return session_.Grab();
    }
    void ClickSauron() override { session_.ClickSauron(); }
    void PressClient() override { session_.PressClient(); }
    void PressAt(Point at) override { session_.PressAt(at); }
    bool PressedBeneath() override {
        const int presses = session_.RepaintingWindow()->Presses();
        const bool pressed = presses > pressesSeen_;
        pressesSeen_ = presses;
        return pressed;
    }
    void ChangeBeneath() override { session_.RepaintingWindow()->ChangePicture(); }
    Image WaitForChange(const Image& reference) const override { return session_.WaitForChange(reference); }
    bool WaitForScreen(const Image& expected) const override { return session_.WaitForScreen(expected); }
    Image LaunchMovingDisc() override { return session_.LaunchMovingDisc(); }

private:
    static SessionOptions Options() {
        SessionOptions options;
        options.Wallpaper = true;
        options.Compositor = CompositorKind::PicomXrender;
        options.Repainting = Rect{0, 0, options.Screen.Width, options.Screen.Height};
        return options;
    }

    StreicherSession session_;
    int pressesSeen_ = 0;
};

// A headless sway, labwc, Wayfire or KWin, its pointer a virtual one of the test's.
class WaylandOverlaySession : public OverlaySession {
public:
    explicit WaylandOverlaySession(WaylandCompositor compositor) : session_({.Compositor = compositor}) {}

    Rect Primary() const override { return session_.Primary(); }
    const Image& BeforeLaunch() const override { return session_.BeforeLaunch(); }
    Rect Client() const override { return ClientRect(session_.X(), session_.MainWindow()); }
    Image Shot() const override { return session_.Shot(); }
    Image StillShot() const override { return session_.StillShot(); }
    void ClickSauron() override { session_.ClickSauron(); }
    void PressClient() override { session_.PressClient(); }
    void PressAt(Point at) override { session_.PressAt(at); }
    bool PressedBeneath() override { return session_.BackgroundPressed(); }
    void ChangeBeneath() override { session_.ChangeBackground(); }
    Image WaitForChange(const Image& reference) const override { return session_.WaitForChange(reference); }
    bool WaitForScreen(const Image& expected) const override { return session_.WaitForScreen(expected); }
    Image LaunchMovingDisc() override { return session_.LaunchMovingDisc(); }

private:
    WaylandSession session_;
};

}  // namespace

std::string Name(OverlayDesktop desktop) {
    switch (desktop) {
    case OverlayDesktop::PicomXrender:
        return "PicomXrender";
    case OverlayDesktop::Sway:
        return "Sway";
    case OverlayDesktop::Labwc:
        return "Labwc";
    case OverlayDesktop::Wayfire:
        return "Wayfire";
    case OverlayDesktop::KWin:
        return "KWin";
    }
    return "unknown";
}

std::optional<std::string> MissingDesktop(OverlayDesktop desktop) {
    if (desktop == OverlayDesktop::Labwc && !CompositorInstalled(WaylandCompositor::Labwc)) {
        return "labwc is not installed";
    }
    if (desktop == OverlayDesktop::Wayfire && !CompositorInstalled(WaylandCompositor::Wayfire)) {
        return "Wayfire is not installed";
    }
    return std::nullopt;
}

std::unique_ptr<OverlaySession> StartOverlaySession(OverlayDesktop desktop) {
    switch (desktop) {
    case OverlayDesktop::Sway:
        return std::make_unique<WaylandOverlaySession>(WaylandCompositor::Sway);
    case OverlayDesktop::Labwc:
        return std::make_unique<WaylandOverlaySession>(WaylandCompositor::Labwc);
    case OverlayDesktop::Wayfire:
        return std::make_unique<WaylandOverlaySession>(WaylandCompositor::Wayfire);
    case OverlayDesktop::KWin:
        return std::make_unique<WaylandOverlaySession>(WaylandCompositor::KWin);
    case OverlayDesktop::PicomXrender:
        break;
    }
    return std::make_unique<XOverlaySession>();
}

}  // namespace e2e
