/*
 * Maps each desktop of the enumeration to its printed name, to the reason it cannot run on this
 * machine, and to a newly started session. The session classes differ by family: the wlroots
 * compositors and KWin share one, Mutter and GNOME Shell another, picom and the tests' compositor
 * have their own. MissingDesktop is meant to be asked before StartOverlaySession, which makes no
 * such check itself.
 */
#include "harness/OverlaySession.h"

#include <stdexcept>

#include "harness/HeadlessMutter.h"
#include "harness/InstalledKWin.h"
#include "harness/MutterSession.h"
#include "harness/StreicherSession.h"
#include "harness/TestCompositorSession.h"
#include "harness/WaylandSession.h"

namespace e2e {

std::string Name(OverlayDesktop desktop) {
    switch (desktop) {
    case OverlayDesktop::PicomXrender:
        return "PicomXrender";
    case OverlayDesktop::Sway:
        return "Sway";
    case OverlayDesktop::Labwc:
        return "Labwc";
    case OverlayDesktop::Wayfire:
        return "Wayfire";
    case OverlayDesktop::KWin:
        return "KWin";
    case OverlayDesktop::Mutter:
        // The two GNOME desktops take their names from the overload for GnomeDesktop.
        return Name(GnomeDesktop::Mutter);
    case OverlayDesktop::GnomeShell:
        return Name(GnomeDesktop::Shell);
    case OverlayDesktop::TestCompositor:
        return "TestCompositor";
    }
    // Reached only by a value outside the enumerators, as every one of them returns above.
    return "unknown";
}

std::optional<std::string> MissingDesktop(OverlayDesktop desktop) {
    switch (desktop) {
    case OverlayDesktop::Labwc:
        if (!CompositorInstalled(WaylandCompositor::Labwc)) {
            return "labwc is not installed";
        }
        break;
    case OverlayDesktop::Wayfire:
        if (!CompositorInstalled(WaylandCompositor::Wayfire)) {
            return "Wayfire is not installed";
        }
        break;
    case OverlayDesktop::KWin:
        // An empty reason means that KWin can be used. It must not be returned as it is: an
        // optional holding an empty string would still count as a reason.
        if (std::string why = WhyKWinGivesNoShots(); !why.empty()) {
            return why;
        }
        break;
    case OverlayDesktop::Mutter:
        return Missing(GnomeDesktop::Mutter);
    case OverlayDesktop::GnomeShell:
        return Missing(GnomeDesktop::Shell);
    // Nothing is looked up for these three, so they are reported as able to run.
    case OverlayDesktop::PicomXrender:
    case OverlayDesktop::Sway:
    case OverlayDesktop::TestCompositor:
        break;
    }
    return std::nullopt;
}

std::unique_ptr<OverlaySession> StartOverlaySession(OverlayDesktop desktop) {
    switch (desktop) {
    case OverlayDesktop::PicomXrender: {
        // picom over a wallpaper, the repainting window over the whole screen.
        SessionOptions options;
        options.Wallpaper = true;
        options.Compositor = CompositorKind::PicomXrender;
        // Taken from the options' own screen size, so the window still covers it if that default
        // changes.
        options.Repainting = Rect{0, 0, options.Screen.Width, options.Screen.Height};
        return std::make_unique<StreicherSession>(options);
    }
    case OverlayDesktop::Sway:
        // Names the compositor alone; the other options keep their defaults, here and in the cases
        // below.
        return std::make_unique<WaylandSession>(WaylandSessionOptions{.Compositor = WaylandCompositor::Sway});
    case OverlayDesktop::Labwc:
        return std::make_unique<WaylandSession>(WaylandSessionOptions{.Compositor = WaylandCompositor::Labwc});
    case OverlayDesktop::Wayfire:
        return std::make_unique<WaylandSession>(WaylandSessionOptions{.Compositor = WaylandCompositor::Wayfire});
    case OverlayDesktop::KWin:
        return std::make_unique<WaylandSession>(WaylandSessionOptions{.Compositor = WaylandCompositor::KWin});
    case OverlayDesktop::Mutter:
        // PipeWire is on by default in these options, which the overlay scenarios need for their
        // shots.
        return std::make_unique<MutterSession>(MutterSessionOptions{.Desktop = GnomeDesktop::Mutter});
    case OverlayDesktop::GnomeShell:
        return std::make_unique<MutterSession>(MutterSessionOptions{.Desktop = GnomeDesktop::Shell});
    case OverlayDesktop::TestCompositor:
        // At scale 1, where Xwayland's pixels are the output's.
        return std::make_unique<TestCompositorSession>();
    }
    // There is no session to give for a value outside the enumerators, so this throws where Name
    // returns a placeholder.
    throw std::invalid_argument("no such desktop");
}

}  // namespace e2e
