#include "backends/x11/context/ModeSwitch.h"

#include <utility>

#include "backends/x11/launch/CannotShow.h"
#include "backends/x11/modes/MakeMode.h"
#include "backends/x11/window/FltkLoop.h"
#include "platform/Application.h"

namespace x11 {
namespace {

bool SameMonitor(const MonitorArea& a, const MonitorArea& b) {
    return a.X == b.X && a.Y == b.Y && a.Width == b.Width && a.Height == b.Height && a.Name == b.Name;
}

}  // namespace

mask::Box MonitorBox(const LaunchScreen& screen) {
    const MonitorArea& m = screen.Monitor;
    return mask::Box{m.X, m.Y, m.X + m.Width, m.Y + m.Height}.Intersected({0, 0, screen.RootWidth, screen.RootHeight});
}

bool ModeSwitch::Fits(const LaunchScreen& screen) const {
    if (!mode_ || screen.Mode != madeFor_.Mode) {
        return false;
    }
    switch (screen.Mode.Shows) {
    case ShowerKind::DiscWindows:
        // It covers the whole root.
        return screen.RootWidth == madeFor_.RootWidth && screen.RootHeight == madeFor_.RootHeight;
    case ShowerKind::RootXor:
    case ShowerKind::LayerSurface:
    case ShowerKind::Nothing:
        break;
    }
    return SameMonitor(screen.Monitor, madeFor_.Monitor);
}

void ModeSwitch::Follow(const LaunchScreen& screen) {
    // The new mode is set up before the old one goes, so that a failure
    // leaves everything as it was.
    const bool changes = !Fits(screen);
    if (changes) {
        std::unique_ptr<mask::Mode> mode =
            MakeMode(display_, screen, FltkLoop(), [this](const std::string& reason) { failure_ = reason; });
        // The inversions shown so far leave the screen with their mode and
        // reappear with the next one.
        if (mode_) {
            mode_->Leave(context_.Mask());
        }
        mode_ = std::move(mode);
        madeFor_ = screen;
        failure_.reset();
    }
    context_.Mask().Resize(screen.RootWidth, screen.RootHeight);
    context_.PlaceScreen(MonitorBox(screen));
    if (changes) {
        mode_->Enter(context_.Mask());
    }
    context_.Mask().TakeChange();
}

void ModeSwitch::LookAgain() {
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
            mode_->Leave(context_.Mask());
        }
        mode_.reset();
        if (!screen.Mode.CannotShow.empty()) {
            throw CannotShow(screen.Mode.CannotShow);
        }
        Follow(screen);
    });
}

}  // namespace x11
