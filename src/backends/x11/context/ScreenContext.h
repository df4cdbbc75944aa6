#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <memory>

#include "backends/loop/EventLoop.h"
#include "backends/mask/MaskContext.h"
#include "backends/x11/context/ModeSwitch.h"
#include "backends/x11/context/ScreenChanges.h"
#include "backends/x11/launch/LaunchScreen.h"

namespace x11 {

// The whole screen's device context on X11. It keeps every inversion in its
// mask, whatever the mode, and its mode shows them: drawn onto the root as
// each ellipse comes, or presented by an overlay once per turn of the event
// loop.
class ScreenContext : public mask::MaskContext {
public:
    // Throws what the mode throws when it cannot be set up.
    ScreenContext(Display* display, const LaunchScreen& screen);

    // Takes on what a later launch found; see ModeSwitch::Follow.
    void Follow(const LaunchScreen& screen) { modes_.Follow(screen); }
    // Takes everything off the screen and frees it; the first X error, or Success.
    std::uint8_t Release();

    bool HandedOut() const { return handedOut_; }
    void HandOut() { handedOut_ = true; }

private:
    void Recorded(int left, int top, int right, int bottom) override;
    void TurnOfTheLoop();

    Display* display_;
    ModeSwitch modes_;
    ScreenChanges changes_;
    std::unique_ptr<loop::Watch> turn_;
    bool handedOut_ = false;
};

}  // namespace x11
