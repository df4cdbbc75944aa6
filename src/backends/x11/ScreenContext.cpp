// The whole screen as a device context, in the coordinates of the primary
// monitor, shown over every window in the mode each launch finds right.
#include "backends/x11/ScreenContext.h"

#include <FL/Fl.H>

#include "backends/x11/connection/Display.h"
#include "backends/x11/connection/ErrorTrap.h"
#include "backends/x11/OSError.h"
#include "platform/Application.h"
#include "platform/Backend.h"
#include "platform/SysUtils.h"

namespace x11 {
namespace {

// A picture that has stood still this long is renewed from the screen
// beneath, so that it follows what changes there.
constexpr double StillPictureAge = 1.0;  // seconds
// How often the overlay, away for that, looks whether the screen shows what
// lies beneath it yet; after so many looks it takes what it finds.
constexpr double RenewalLook = 0.01;  // seconds
constexpr int RenewalLooks = 50;

ScreenContext* openContext = nullptr;

mask::Box MonitorBox(const LaunchScreen& screen) {
    const MonitorArea& m = screen.Monitor;
    return mask::Box{m.X, m.Y, m.X + m.Width, m.Y + m.Height}.Intersected({0, 0, screen.RootWidth, screen.RootHeight});
}

}  // namespace

ScreenContext::ScreenContext(Display* display, const LaunchScreen& screen)
    : MaskContext(MonitorBox(screen)), display_(display) {
    Follow(screen);
    Fl::add_check(TurnOfTheLoop, this);
    openContext = this;
}

ScreenContext::~ScreenContext() {
    Fl::remove_check(TurnOfTheLoop, this);
    Fl::remove_timeout(StillPicture, this);
    Fl::remove_timeout(ShowAfresh, this);
    Fl::remove_timeout(StillOnWayland, this);
    openContext = nullptr;
}

ScreenContext* ScreenContext::Open() {
    return openContext;
}

std::uint8_t ScreenContext::Release() {
    wayland_.reset();
    ErrorTrap trap(display_);
    if (overlay_) {
        overlay_->Free();
    }
    if (root_) {
        root_->Free();
    }
    return trap.Finish();
}

void ScreenContext::Follow(const LaunchScreen& screen) {
    const bool resized = screen.RootWidth != Mask().Width() || screen.RootHeight != Mask().Height();
    // The new way of showing is set up before the old one goes, so that a
    // failure leaves everything as it was.
    std::unique_ptr<RootPainter> root;
    std::unique_ptr<OverlayWindow> overlay;
    if (screen.Mode == ScreenMode::DrawOnRoot && !root_) {
        root = std::make_unique<RootPainter>(display_);
    }
    if (screen.Mode == ScreenMode::Overlay && (!overlay_ || resized)) {
        overlay = std::make_unique<OverlayWindow>(display_, screen.RootWidth, screen.RootHeight);
    }
    std::unique_ptr<WaylandOverlay> wayland;
    if (screen.Mode == ScreenMode::OnWayland && (!wayland_ || !wayland_->Shows(screen.Monitor))) {
        wayland = std::make_unique<WaylandOverlay>(screen.Monitor);
    }
    if (root || overlay || wayland) {
        // The inversions shown so far leave the screen with their presenter
        // and reappear with the next one.
        Fl::remove_timeout(StillPicture, this);
        Fl::remove_timeout(ShowAfresh, this);
        Fl::remove_timeout(StillOnWayland, this);
        watchingStill_ = false;
        if (root_) {
            root_->Invert(Mask());
        }
        root_.reset();
        overlay_.reset();
        wayland_.reset();
    }
    Mask().Resize(screen.RootWidth, screen.RootHeight);
    PlaceScreen(MonitorBox(screen));
    if (root) {
        root_ = std::move(root);
        root_->Invert(Mask());
    }
    if (root_) {
        root_->ClipTo(screen.Monitor);
    }
    if (overlay) {
        overlay_ = std::move(overlay);
        overlay_->Present(Mask(), Mask().Bounds());
        WatchStillPicture();
    }
    if (wayland) {
        wayland_ = std::move(wayland);
        wayland_->Present(Mask(), Mask().Bounds());
        Fl::add_timeout(StillPictureAge, StillOnWayland, this);
    }
    Mask().TakeChange();
    mode_ = screen.Mode;
}

void ScreenContext::Recorded(int left, int top, int right, int bottom) {
    if (root_) {
        root_->Ellipse(left, top, right, bottom);
    }
}

void ScreenContext::PresentChanges() {
    if (wayland_) {
        PresentOnWayland();
        return;
    }
    if (!overlay_) {
        // Drawn on the root as it came.
        Mask().TakeChange();
        return;
    }
    if (overlay_->Hidden()) {
        return;  // ShowAfresh shows these changes with the rest
    }
    if (const mask::Box changed = Mask().TakeChange(); !changed.Empty()) {
        overlay_->Present(Mask(), changed);
        changedSinceLastLook_ = true;
        WatchStillPicture();
    }
}

void ScreenContext::WatchStillPicture() {
    if (!watchingStill_ && !Mask().Clear()) {
        Fl::add_timeout(StillPictureAge, StillPicture, this);
        watchingStill_ = true;
    }
}

void ScreenContext::PresentOnWayland() {
    const mask::Box changed = Mask().TakeChange();
    if (changed.Empty()) {
        return;
    }
    // Not within a handler: a compositor that fails is reported here, and
    // the next launch sets the overlay up afresh.
    changedSinceLastLook_ = true;
    platform::Application.Dispatch([&] {
        try {
            wayland_->Present(Mask(), changed);
        } catch (...) {
            Fl::remove_timeout(StillOnWayland, this);
            wayland_.reset();
            throw;
        }
    });
}

void ScreenContext::StillOnWayland(void* self) {
    auto* context = static_cast<ScreenContext*>(self);
    if (!context->changedSinceLastLook_ && !context->Mask().Clear()) {
        context->wayland_->Renew();
    }
    context->changedSinceLastLook_ = false;
    Fl::repeat_timeout(StillPictureAge, StillOnWayland, self);
}

void ScreenContext::TurnOfTheLoop(void* self) {
    static_cast<ScreenContext*>(self)->PresentChanges();
}

void ScreenContext::StillPicture(void* self) {
    auto* context = static_cast<ScreenContext*>(self);
    // Nothing shown, nothing to renew: an idle program does not wake.
    if (context->Mask().Clear()) {
        context->watchingStill_ = false;
        return;
    }
    if (!context->changedSinceLastLook_ && !context->overlay_->Hidden() && !context->Mask().Clear()) {
        context->overlay_->Hide();
        context->renewalLooks_ = 0;
        Fl::add_timeout(RenewalLook, ShowAfresh, self);
    }
    context->changedSinceLastLook_ = false;
    Fl::repeat_timeout(StillPictureAge, StillPicture, self);
}

void ScreenContext::ShowAfresh(void* self) {
    auto* context = static_cast<ScreenContext*>(self);
    if (!context->overlay_->ShowAfresh(context->Mask(), ++context->renewalLooks_ == RenewalLooks)) {
        Fl::repeat_timeout(RenewalLook, ShowAfresh, self);
        return;
    }
    context->Mask().TakeChange();
}

}  // namespace x11

namespace platform::backend {

HDC GetDC(HWND window) {
    Display* display = x11::TheDisplay();
    // Only the whole screen's context is ever asked for, and only one at a time.
    if (window != nullptr || x11::ScreenContext::Open() != nullptr) {
        x11::SetLastOSError(window != nullptr ? BadWindow : BadAccess);
        return nullptr;
    }
    try {
        return new x11::ScreenContext(display, x11::ScreenAsLastSeen(display));
    } catch (const EOSError& error) {
        x11::SetLastOSError(error.ErrorCode());
        return nullptr;
    }
}

int ReleaseDC(HWND window, HDC dc) {
    x11::ScreenContext* context = x11::ScreenContext::Open();
    if (window != nullptr || context == nullptr || dc != context) {
        x11::SetLastOSError(BadGC);
        return 0;
    }
    const std::unique_ptr<x11::ScreenContext> released(context);
    if (const std::uint8_t error = released->Release(); error != Success) {
        x11::SetLastOSError(error);
        return 0;
    }
    return 1;
}

}  // namespace platform::backend
