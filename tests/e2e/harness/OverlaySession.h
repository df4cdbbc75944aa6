// A desktop on which the program shows the disc with an overlay of its own,
// over a window of the test's (or a picture of the compositor's) beneath the
// disc: an X server with a compositing manager, a Wayland compositor with
// the program on its Xwayland, GNOME's Mutter, or the tests' own compositor.
// Each of those sessions is one; the overlay scenarios run over each.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "harness/DiscCheck.h"
#include "harness/Geometry.h"
#include "harness/Screenshot.h"

namespace e2e {

// Each with the reader of the screen the program takes there: picom's X
// root, sway's, labwc's and Wayfire's wlr-screencopy, KWin's screenshots,
// Mutter's and GNOME Shell's screen cast, the tests' own compositor's
// ext-image-copy-capture.
enum class OverlayDesktop { PicomXrender, Sway, Labwc, Wayfire, KWin, Mutter, GnomeShell, TestCompositor };

// Why the desktop cannot run here, if it cannot: its compositor is not
// installed, or gives the tests no shots.
std::optional<std::string> MissingDesktop(OverlayDesktop desktop);

std::string Name(OverlayDesktop desktop);

class OverlaySession {
public:
    OverlaySession(const OverlaySession&) = delete;
    OverlaySession& operator=(const OverlaySession&) = delete;
    virtual ~OverlaySession() = default;

    // The monitor the disc runs on, in the shots' pixels.
    virtual Rect Primary() const = 0;
    // Where a window beneath the disc can take a press: the monitor, but for
    // a desktop's own panels.
    virtual Rect WorkArea() const { return Primary(); }
    // The screen once the program's window was there.
    virtual const Image& BeforeLaunch() const = 0;
    // The levels a colour may wander in the shots (see CompareForDisc).
    virtual int Tolerance() const = 0;
    // The program's client area.
    virtual Rect Client() const = 0;
    virtual Image Shot() const = 0;
    // A shot once the screen holds still.
    virtual Image StillShot() const = 0;

    virtual void ClickSauron() = 0;
    // A press and release on the client area outside the button.
    virtual void PressClient() = 0;
    // A press and release at the point, over the window beneath, through the
    // desktop's own input.
    virtual void PressAt(Point at) = 0;
    // Whether a press reached the window beneath since last asked.
    virtual bool PressedBeneath() = 0;
    // Gives what lies beneath its other picture, or its first one back.
    virtual void ChangeBeneath() = 0;

    // The first shot that differs from reference by inversions only; fails
    // the test on timeout.
    virtual Image WaitForChange(const Image& reference,
                                std::chrono::milliseconds timeout = std::chrono::seconds(3)) const = 0;
    // Whether the screen comes to equal expected within the timeout.
    virtual bool WaitForScreen(const Image& expected,
                               std::chrono::milliseconds timeout = std::chrono::seconds(3)) const = 0;
    // Launches and returns the first shot of a disc that moves.
    virtual Image LaunchMovingDisc() = 0;

protected:
    OverlaySession() = default;
};

std::unique_ptr<OverlaySession> StartOverlaySession(OverlayDesktop desktop);

}  // namespace e2e
