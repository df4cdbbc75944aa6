#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <memory>

#include "backends/mask/MaskContext.h"
#include "backends/x11/launch/LaunchScreen.h"
#include "backends/x11/modes/OverlayWindow.h"
#include "backends/x11/modes/RootPainter.h"
#include "backends/x11/modes/WaylandOverlay.h"

namespace x11 {

// The whole screen's device context on X11. It keeps every inversion in its
// mask, whatever the mode, and shows them the way the launch's mode says:
// drawn onto the root as each ellipse comes, or presented by the overlay once
// per turn of the event loop.
class ScreenContext : public mask::MaskContext {
public:
    // Throws EOSError when the screen cannot show the mode's way.
    ScreenContext(Display* display, const LaunchScreen& screen);
    ~ScreenContext() override;

    // Takes on the monitor, the root's size and the mode a later launch found.
    // Throws EOSError when the new mode cannot be set up; the context then
    // shows as before.
    void Follow(const LaunchScreen& screen);

    // Takes everything off the screen and frees it; the first X error, or Success.
    std::uint8_t Release();

    // The context GetDC handed out, while it is held; null when none.
    static ScreenContext* Open();

private:
    void Recorded(int left, int top, int right, int bottom) override;
    void Enter(ScreenMode mode, const LaunchScreen& screen);
    void PresentChanges();
    void PresentOnWayland();
    // Renews a picture that stands still, while one is shown.
    void WatchStillPicture();
    static void TurnOfTheLoop(void* self);
    static void StillPicture(void* self);
    static void ShowAfresh(void* self);
    static void StillOnWayland(void* self);

    Display* display_;
    ScreenMode mode_ = ScreenMode::DrawOnRoot;
    std::unique_ptr<RootPainter> root_;
    std::unique_ptr<OverlayWindow> overlay_;
    std::unique_ptr<WaylandOverlay> wayland_;
    bool changedSinceLastLook_ = false;
    bool watchingStill_ = false;
    int renewalLooks_ = 0;
};

}  // namespace x11
