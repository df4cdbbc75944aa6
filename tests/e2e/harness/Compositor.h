#pragma once

#include <memory>
#include <string>
#include <vector>

#include "harness/ChildProcess.h"
#include "harness/TemporaryFolder.h"
#include "harness/XConnection.h"

namespace e2e {

// The compositing managers the disc is judged under: picom and xcompmgr as
// they start bare and with shadows and fading on, and the compositing window
// managers of the X11 desktops (GNOME's mutter, Cinnamon's muffin, MATE's
// marco, Xfce's xfwm4, KDE's kwin_x11, compiz 0.8 with its GTK decorator).
enum class CompositorKind {
    NoCompositor,
    PicomXrender,
    PicomGlx,
    PicomShadowsFading,
    Xcompmgr,
    XcompmgrShadows,
    XcompmgrShadowsFading,
    Mutter,
    Muffin,
    Marco,
    Xfwm4,
    KwinX11,
    Compiz,
};

std::vector<std::string> CompositorCommand(CompositorKind kind);
std::string Name(CompositorKind kind);
// How many levels a colour channel of the compositor's own painting may
// wander between repaints: mutter and muffin dither their background anew
// each time they paint it.
int Tolerance(CompositorKind kind);

// A compositing manager on the test's server, in a D-Bus session of its own
// and with settings kept in memory or in a folder of its own, so neither the
// user's desktop nor another test's compositor reaches or sees it: running
// once it owns the screen's compositing selection, gone once that selection
// is free again.
class Compositor {
public:
    Compositor(const XConnection& x, const std::string& displayName, CompositorKind kind);
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;
    ~Compositor();

    void Stop();

private:
    const XConnection& x_;
    // Goes after the processes that use it, which go in the reverse order
    // they are declared in.
    TemporaryFolder folder_;
    // Compiz's window decorator, which goes after compiz.
    std::unique_ptr<ChildProcess> decorator_;
    std::unique_ptr<ChildProcess> process_;
};

bool CompositorRunning(const XConnection& x);

}  // namespace e2e
