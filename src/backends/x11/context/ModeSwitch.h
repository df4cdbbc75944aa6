#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <optional>
#include <string>

#include "backends/mask/MaskContext.h"
#include "backends/mask/Mode.h"
#include "backends/x11/launch/LaunchScreen.h"

namespace x11 {

// The primary monitor's box within the root: the origin of the program's
// coordinates, and where the mask records.
mask::Box MonitorBox(const LaunchScreen& screen);

// The one mode that shows a context's mask, and the switch to another where a
// later launch, or a change of the screen, finds that it no longer fits.
class ModeSwitch {
public:
    ModeSwitch(Display* display, mask::MaskContext& context) : display_(display), context_(context) {}

    // Takes on the monitor, the root's size and the mode a launch found,
    // setting up a new mode where the old one does not fit. Throws when the
    // new mode cannot be set up; the mask then shows as before.
    void Follow(const LaunchScreen& screen);
    // After a change of the screen, or a failure of the mode: follows the
    // screen as it is now where it changed, as a launch would, and otherwise
    // drops the mode and says why, once.
    void LookAgain();

    // Whether the mode told of a failure that LookAgain has not dealt with.
    bool Failed() const { return failure_.has_value(); }
    // The mode, while there is one: none after a failure, until a launch.
    mask::Mode* Mode() const { return mode_.get(); }
    // Takes the mode off the screen and frees it.
    void Drop() { mode_.reset(); }

private:
    bool Fits(const LaunchScreen& screen) const;

    Display* display_;
    mask::MaskContext& context_;
    std::unique_ptr<mask::Mode> mode_;
    LaunchScreen madeFor_;
    std::optional<std::string> failure_;
};

}  // namespace x11
