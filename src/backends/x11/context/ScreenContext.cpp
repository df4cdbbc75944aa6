// The whole screen as a device context, in the coordinates of the primary
// monitor, shown over every window in the mode each launch finds right.
#include "backends/x11/context/ScreenContext.h"

#include "backends/x11/connection/XErrors.h"
#include "backends/x11/window/FltkLoop.h"
#include "platform/Application.h"

namespace x11 {

ScreenContext::ScreenContext(Display* display, const LaunchScreen& screen)
    : MaskContext(MonitorBox(screen)), display_(display), modes_(display, *this), changes_(display) {
    modes_.Follow(screen);
    turn_ = FltkLoop().EachTurn([this] { TurnOfTheLoop(); });
}

std::uint8_t ScreenContext::Release() {
    turn_.reset();
    ErrorWatch trap(display_);
    modes_.Drop();
    return trap.Finish();
}

void ScreenContext::Recorded(int left, int top, int right, int bottom) {
    if (mask::Mode* mode = modes_.Mode()) {
        mode->Drawn({left, top, right, bottom});
    }
}

void ScreenContext::TurnOfTheLoop() {
    const bool changed = changes_.Take();
    if (!modes_.Failed() && !changed) {
        const mask::Box shown = Mask().TakeChange();
        if (mask::Mode* mode = modes_.Mode()) {
            platform::Application.Dispatch([&] { mode->Present(Mask(), shown); });
        }
    }
    // A failure the present found is looked at in this turn too: the loop
    // may wait for a long time before the next (a disc stopped).
    if (modes_.Failed() || changed) {
        modes_.LookAgain();
    }
}

}  // namespace x11
