#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "backends/mask/EventLoop.h"
#include "backends/mask/MaskContext.h"
#include "backends/mask/Mode.h"
#include "backends/x11/launch/LaunchScreen.h"

namespace x11 {

// The whole screen's device context on X11. It keeps every inversion in its
// mask, whatever the mode, and holds the one mode a launch chose, which
// shows them: drawn onto the root as each ellipse comes, or presented by an
// overlay once per turn of the event loop.
class ScreenContext : public mask::MaskContext {
public:
    // Throws what the mode throws when it cannot be set up.
    ScreenContext(Display* display, const LaunchScreen& screen);
    ~ScreenContext() override;

    // Takes on the monitor, the root's size and the mode a later launch
    // found, setting up a new mode where the old one does not fit. Throws
    // when the new mode cannot be set up; the context then shows as before.
    void Follow(const LaunchScreen& screen);

    // Takes everything off the screen and frees it; the first X error, or Success.
    std::uint8_t Release();

    // A launch's set-up of the screen it found: the context an earlier
    // launch made takes it on, or a new one is made for GetDC to hand out.
    // Throws CannotShow where nothing can show the disc, and what the mode
    // throws where it cannot be set up, each in its own words.
    static void Launch(Display* display, const LaunchScreen& screen);
    // Sets up, when the program's window shows, the mode a launch would find
    // now where that is the overlay over a compositor's X screen, for the
    // first launch to take on (see ScreenContext.cpp). Throws what the mode
    // throws where it cannot be set up.
    static void MakeReady(Display* display);
    // Frees what MakeReady set up and no launch took on; throws EOSError
    // with the first X error.
    static void DropUnclaimed();
    // The context a launch or MakeReady made, while there is one.
    static ScreenContext* Made();
    bool HandedOut() const { return handedOut_; }
    void HandOut() { handedOut_ = true; }

private:
    void Recorded(int left, int top, int right, int bottom) override;
    void TurnOfTheLoop();
    // After a change of the screen, or a failure of the mode: follows the
    // screen as it is now where it changed, as a launch would, and otherwise
    // drops the mode and says why, once.
    void LookAgain();
    static int WatchScreen(void* event, void* self);
    bool Fits(const LaunchScreen& screen) const;

    Display* display_;
    std::unique_ptr<mask::Mode> mode_;
    LaunchScreen madeFor_;
    std::optional<std::string> failure_;
    bool screenChanged_ = false;
    int screenChangeEvent_ = -1;
    std::unique_ptr<mask::Watch> turn_;
    bool handedOut_ = false;
};

}  // namespace x11
