// A desktop on which the program shows the disc with an overlay of its own,
// over a window of the test's that repaints beneath the disc and counts its
// presses: an X server with a compositing manager, or a Wayland compositor
// with the program on its Xwayland. The overlay scenarios run over each.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "harness/DiscCheck.h"
#include "harness/Geometry.h"
#include "harness/Screenshot.h"

namespace e2e {

enum class OverlayDesktop { PicomXrender, Sway, Labwc, Wayfire, KWin };

// Why the desktop cannot run here, if it cannot: its compositor is not
// installed.
std::optional<std::string> MissingDesktop(OverlayDesktop desktop);

std::string Name(OverlayDesktop desktop);

class OverlaySession {
public:
    OverlaySession() = default;
    OverlaySession(const OverlaySession&) = delete;
    OverlaySession& operator=(const OverlaySession&) = delete;
    virtual ~OverlaySession() = default;

    virtual Rect Primary() const = 0;
    virtual const Image& BeforeLaunch() const = 0;
    // The desktops' shots here are exact.
    int Tolerance() const { return 0; }
    // The program's client area.
    virtual Rect Client() const = 0;
    virtual Image Shot() const = 0;
    // A shot once the screen holds still.
    virtual Image StillShot() const = 0;

    virtual void ClickSauron() = 0;
    virtual void PressClient() = 0;
    // A press and release at the point, through the desktop's own input.
    virtual void PressAt(Point at) = 0;
    // Whether a press reached the window beneath since last asked.
    virtual bool PressedBeneath() = 0;
    // Gives the window beneath its other picture, or its first one back.
    virtual void ChangeBeneath() = 0;

    // As the sessions' own: see StreicherSession.
    virtual Image WaitForChange(const Image& reference) const = 0;
    virtual bool WaitForScreen(const Image& expected) const = 0;
    virtual Image LaunchMovingDisc() = 0;
};

std::unique_ptr<OverlaySession> StartOverlaySession(OverlayDesktop desktop);

}  // namespace e2e
