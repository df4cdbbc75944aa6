// The whole screen as a device context, in the coordinates of the primary
// monitor, shown over every window in the mode each launch finds right.
#include "backends/x11/ScreenContext.h"

#include <FL/Fl.H>
#include <X11/extensions/Xrandr.h>

#include "backends/x11/OSError.h"
#include "backends/x11/connection/Display.h"
#include "backends/x11/connection/XErrors.h"
#include "backends/x11/launch/CannotShow.h"
#include "backends/x11/modes/MakeMode.h"
#include "backends/x11/window/FltkLoop.h"
#include "platform/Application.h"
#include "platform/Backend.h"
#include "platform/SysUtils.h"

namespace x11 {
namespace {

ScreenContext* madeContext = nullptr;

mask::Box MonitorBox(const LaunchScreen& screen) {
    const MonitorArea& m = screen.Monitor;
    return mask::Box{m.X, m.Y, m.X + m.Width, m.Y + m.Height}.Intersected({0, 0, screen.RootWidth, screen.RootHeight});
}

// The event RandR sends when the screen changes, asked for once for the
// connection; -1 where the server has no RandR.
int ScreenChangeEvent(Display* display) {
    static const int event = [display] {
        int first = 0;
        int error = 0;
        if (!XRRQueryExtension(display, &first, &error)) {
            return -1;
        }
        XRRSelectInput(display, DefaultRootWindow(display), RRScreenChangeNotifyMask);
        return first + RRScreenChangeNotify;
    }();
    return event;
}

bool SameMonitor(const MonitorArea& a, const MonitorArea& b) {
    return a.X == b.X && a.Y == b.Y && a.Width == b.Width && a.Height == b.Height && a.Name == b.Name;
}

}  // namespace

ScreenContext::ScreenContext(Display* display, const LaunchScreen& screen)
    : MaskContext(MonitorBox(screen)), display_(display) {
    Follow(screen);
    screenChangeEvent_ = ScreenChangeEvent(display);
    Fl::add_system_handler(WatchScreen, this);
    turn_ = FltkLoop().EachTurn([this] { TurnOfTheLoop(); });
    madeContext = this;
}

ScreenContext::~ScreenContext() {
    Fl::remove_system_handler(WatchScreen);
    madeContext = nullptr;
}

int ScreenContext::WatchScreen(void* event, void* self) {
    auto* x = static_cast<XEvent*>(event);
    if (x->type == static_cast<ScreenContext*>(self)->screenChangeEvent_) {
        XRRUpdateConfiguration(x);
        static_cast<ScreenContext*>(self)->screenChanged_ = true;
    }
    return 0;
}

void ScreenContext::Launch(Display* display, const LaunchScreen& screen) {
    if (!screen.Mode.CannotShow.empty()) {
        throw CannotShow(screen.Mode.CannotShow);
    }
    if (madeContext != nullptr) {
        madeContext->Follow(screen);
    } else {
        // Owned from here on through Made, until ReleaseDC.
        new ScreenContext(display, screen);
    }
}

void ScreenContext::MakeReady(Display* display) {
    // A compositor may fade each window in as it is mapped (picom and
    // xcompmgr with fading on, over about a third of a second), and the
    // overlay's windows are mapped once, when the mode is made: made at the
    // first click, the disc would show blended with the screen until the
    // fade ends. Made with the program's window, the fade of the still empty,
    // parked windows is over long before a click. No hint on a window keeps
    // picom from fading it: only its user's rules do (fade-exclude, a window
    // type's fade setting). The launch looks at the screen anew all the same
    // and takes this mode on only where it finds it.
    if (madeContext != nullptr) {
        return;
    }
    const std::optional<LaunchScreen> screen = LookAtXScreen(display);
    if (screen && screen->Mode.Shows == Shower::OverlayWindow) {
        new ScreenContext(display, *screen);
    }
}

void ScreenContext::DropUnclaimed() {
    if (madeContext == nullptr || madeContext->HandedOut()) {
        return;
    }
    const std::unique_ptr<ScreenContext> unclaimed(madeContext);
    if (const std::uint8_t error = unclaimed->Release(); error != Success) {
        throw platform::EOSError(error);
    }
}

ScreenContext* ScreenContext::Made() {
    return madeContext;
}

std::uint8_t ScreenContext::Release() {
    turn_.reset();
    ErrorWatch trap(display_);
    mode_.reset();
    return trap.Finish();
}

bool ScreenContext::Fits(const LaunchScreen& screen) const {
    if (!mode_ || screen.Mode != madeFor_.Mode) {
        return false;
    }
    switch (screen.Mode.Shows) {
    case Shower::OverlayWindow:
        // It covers the whole root.
        return screen.RootWidth == madeFor_.RootWidth && screen.RootHeight == madeFor_.RootHeight;
    case Shower::RootXor:
    case Shower::LayerSurface:
    case Shower::Nothing:
        break;
    }
    return SameMonitor(screen.Monitor, madeFor_.Monitor);
}

void ScreenContext::Follow(const LaunchScreen& screen) {
    // The new mode is set up before the old one goes, so that a failure
    // leaves everything as it was.
    const bool changes = !Fits(screen);
    if (changes) {
        std::unique_ptr<mask::Mode> mode =
            MakeMode(display_, screen, FltkLoop(), [this](const std::string& reason) { failure_ = reason; });
        // The inversions shown so far leave the screen with their mode and
        // reappear with the next one.
        if (mode_) {
            mode_->Leave(Mask());
        }
        mode_ = std::move(mode);
        madeFor_ = screen;
        failure_.reset();
    }
    Mask().Resize(screen.RootWidth, screen.RootHeight);
    PlaceScreen(MonitorBox(screen));
    if (changes) {
        mode_->Enter(Mask());
    }
    Mask().TakeChange();
}

void ScreenContext::Recorded(int left, int top, int right, int bottom) {
    if (mode_) {
        mode_->Drawn({left, top, right, bottom});
    }
}

void ScreenContext::TurnOfTheLoop() {
    if (!failure_ && !screenChanged_) {
        const mask::Box changed = Mask().TakeChange();
        if (mode_) {
            platform::Application.Dispatch([&] { mode_->Present(Mask(), changed); });
        }
    }
    // A failure the present found is looked at in this turn too: the loop
    // may wait for a long time before the next (a disc stopped).
    if (failure_ || screenChanged_) {
        LookAgain();
    }
}

void ScreenContext::LookAgain() {
    screenChanged_ = false;
    const std::optional<std::string> failure = std::exchange(failure_, std::nullopt);
    if (!mode_) {
        // Gone after a failure: the next launch sets one up afresh.
        return;
    }
    // Not within a handler: what fails here is reported once, the mode is
    // gone, and the next launch sets one up afresh.
    platform::Application.Dispatch([&] {
        const LaunchScreen& screen = LookAtScreen(display_);
        if (Fits(screen)) {
            if (failure) {
                mode_.reset();
                throw CannotShow("Die Scheibe lässt sich nicht mehr zeigen: " + *failure);
            }
            return;
        }
        // The screen changed under the disc, and a failure of the old mode
        // came from that as often as not (a read outside a shrunk root). The
        // old mode goes before the new one is made, since it cannot go on.
        // A root of another size is repainted whole by the server, and what
        // the old mode drew on it is gone already; the new mode shows it all.
        if (screen.RootWidth == madeFor_.RootWidth && screen.RootHeight == madeFor_.RootHeight) {
            mode_->Leave(Mask());
        }
        mode_.reset();
        if (!screen.Mode.CannotShow.empty()) {
            throw CannotShow(screen.Mode.CannotShow);
        }
        Follow(screen);
    });
}

}  // namespace x11

namespace platform::backend {

HDC GetDC(HWND window) {
    Display* display = x11::TheDisplay();
    x11::ScreenContext* context = x11::ScreenContext::Made();
    // Only the whole screen's context is ever asked for, and only one at a time.
    if (window != nullptr || (context != nullptr && context->HandedOut())) {
        x11::SetLastOSError(window != nullptr ? BadWindow : BadAccess);
        return nullptr;
    }
    if (context == nullptr) {
        // Asked for before any launch: the launch happens here, and what
        // stops it is thrown in its own words rather than left as a code.
        x11::ScreenContext::Launch(display, x11::ScreenAsLastSeen(display));
        context = x11::ScreenContext::Made();
    }
    context->HandOut();
    return context;
}

int ReleaseDC(HWND window, HDC dc) {
    x11::ScreenContext* context = x11::ScreenContext::Made();
    if (window != nullptr || context == nullptr || !context->HandedOut() || dc != context) {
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
