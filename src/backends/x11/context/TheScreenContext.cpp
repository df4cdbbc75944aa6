#include "backends/x11/context/TheScreenContext.h"

#include <memory>
#include <optional>

#include "backends/x11/launch/CannotShow.h"
#include "platform/SysUtils.h"

namespace x11::TheScreenContext {
namespace {

std::unique_ptr<ScreenContext> made;

}  // namespace

void Launch(Display* display, const LaunchScreen& screen) {
    if (!screen.Mode.CannotShow.empty()) {
        throw CannotShow(screen.Mode.CannotShow);
    }
    if (made) {
        made->Follow(screen);
    } else {
        made = std::make_unique<ScreenContext>(display, screen);
    }
}

void MakeReady(Display* display) {
    // A compositor may fade each window in as it is mapped (picom and
    // xcompmgr with fading on, over about a third of a second), and the
    // overlay's windows are mapped once, when the mode is made: made at the
    // first click, the disc would show blended with the screen until the
    // fade ends. Made with the program's window, the fade of the still empty,
    // parked windows is over long before a click. No hint on a window keeps
    // picom from fading it: only its user's rules do (fade-exclude, a window
    // type's fade setting). The launch looks at the screen anew all the same
    // and takes this mode on only where it finds it.
    if (made) {
        return;
    }
    const std::optional<LaunchScreen> screen = LookAtXScreen(display);
    if (screen && screen->Mode.Shows == ShowerKind::DiscWindows) {
        made = std::make_unique<ScreenContext>(display, *screen);
    }
}

void DropUnclaimed() {
    if (!made || made->HandedOut()) {
        return;
    }
    const std::unique_ptr<ScreenContext> unclaimed = std::move(made);
    if (const std::uint8_t error = unclaimed->Release(); error != Success) {
        throw platform::EOSError(error);
    }
}

ScreenContext* HandOut(Display* display) {
    if (made && made->HandedOut()) {
        return nullptr;
    }
    if (!made) {
        // Asked for before any launch: the launch happens here, and what
        // stops it is thrown in its own words rather than left as a code.
        Launch(display, ScreenAsLastSeen(display));
    }
    made->HandOut();
    return made.get();
}

std::uint8_t Release(const platform::DeviceContext* context) {
    if (!made || !made->HandedOut() || context != made.get()) {
        return BadGC;
    }
    const std::unique_ptr<ScreenContext> released = std::move(made);
    return released->Release();
}

}  // namespace x11::TheScreenContext
