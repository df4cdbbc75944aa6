/*
 * Finds out how the disc can be shown on the screen as it is now: it gathers facts from the X
 * server, adds the Wayland compositor's where the root cannot be read, and has ChooseScreenMode
 * pick a mode from them. What holds for the whole connection is asked once and kept, while sizes,
 * the monitor and the compositor's presence are read at each look. LookAtScreen stores its result,
 * which ScreenAsLastSeen gives out again; LookAtXScreen leaves that store alone.
 */
#include "backends/x11/launch/LaunchScreen.h"

#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <optional>
#include <string>
#include <string_view>

#include "backends/wayland/Connection.h"
#include "backends/x11/connection/XErrors.h"
#include "backends/x11/connection/XObjects.h"
#include "backends/x11/launch/Readers.h"

namespace x11 {
namespace {

// Xwayland announces itself by its extension from version 23.1 on; before,
// by the names of its RandR outputs, XWAYLAND0 and on, which its monitors take.
bool Xwayland(Display* display, const MonitorArea& primary) {
    int opcode = 0;
    int event = 0;
    int error = 0;
    return XQueryExtension(display, "XWAYLAND", &opcode, &event, &error) ||
           std::string_view(primary.Name).starts_with("XWAYLAND");
}

// A rootless Xwayland's root window cannot be read: a window that is never
// shown has no pixels to give.
bool RootHidden(Display* display, const MonitorArea& primary) {
    if (!Xwayland(display, primary)) {
        return false;
    }
    // One pixel is enough to tell. The watch stands before the request, so a refused read counts
    // as the answer here and does not turn up as a stray error.
    ErrorWatch trap(display);
    const OwnedImage pixel(XGetImage(display, DefaultRootWindow(display), 0, 0, 1, 1, AllPlanes, ZPixmap));
    return trap.Finish() != Success || !pixel;
}

bool HasShape(Display* display) {
    int event = 0;
    int error = 0;
    return XShapeQueryExtension(display, &event, &error) != 0;
}

// What stays the same as long as the connection does.
struct ServerFacts {
    bool RootHidden;
    bool Shape;
    Atom CompositorSelection;
};

// The first call decides: later ones get the same facts, whatever display or monitor they pass.
const ServerFacts& FactsOf(Display* display, const MonitorArea& primary) {
    static const ServerFacts facts = [display, &primary] {
        // On screen 0 this gives _NET_WM_CM_S0, the selection a compositing manager owns while it
        // runs. Only the atom is kept; its owner is looked up at each look, since a compositor may
        // start or stop meanwhile.
        const std::string selection = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
        return ServerFacts{RootHidden(display, primary), HasShape(display),
                           XInternAtom(display, selection.c_str(), False)};
    }();
    return facts;
}

// Needs a row whose Asks is set; the row's own limit bounds the wait.
dbus::ServiceLook AskTheService(const ReaderRow& row) {
    return row.Asks->Ask(row.Asks->Limit);
}

// Empty until a LookAtScreen succeeds; one that throws leaves the earlier result in place.
std::optional<LaunchScreen> lastSeen;

// What the X server alone tells of the screen.
struct XLook {
    MonitorArea Root;
    MonitorArea Primary;
    ScreenFacts Facts;
};

XLook LookAtX(Display* display) {
    XLook look;
    look.Root = RootArea(display);
    look.Primary = PrimaryMonitor(display, look.Root);
    const ServerFacts& server = FactsOf(display, look.Primary);
    look.Facts.RootHidden = server.RootHidden;
    look.Facts.Shape = server.Shape;
    look.Facts.Compositor = XGetSelectionOwner(display, server.CompositorSelection) != None;
    return look;
}

}  // namespace

// The reference is to lastSeen, so the next look overwrites what it shows.
const LaunchScreen& LookAtScreen(Display* display) {
    const XLook look = LookAtX(display);
    const MonitorArea& root = look.Root;
    const MonitorArea& primary = look.Primary;
    ScreenFacts facts = look.Facts;
    if (facts.RootHidden) {
        try {
            // The connection lasts only for this block. Having no compositor is a fact for the
            // choice; other exceptions go on to the caller.
            const wayland::Connection compositor;
            facts.WaylandReached = true;
            facts.WaylandGlobals = compositor.Offered();
        } catch (const wayland::NoCompositor&) {
            facts.WaylandReached = false;
        }
    }
    lastSeen = LaunchScreen{root.Width, root.Height, primary, ChooseScreenMode(facts, AskTheService)};
    return *lastSeen;
}

const LaunchScreen& ScreenAsLastSeen(Display* display) {
    return lastSeen ? *lastSeen : LookAtScreen(display);
}

std::optional<LaunchScreen> LookAtXScreen(Display* display) {
    const XLook look = LookAtX(display);
    if (look.Facts.RootHidden) {
        return std::nullopt;
    }
    return LaunchScreen{look.Root.Width, look.Root.Height, look.Primary, ChooseScreenMode(look.Facts, AskTheService)};
}

bool RootlessXwayland(Display* display) {
    return FactsOf(display, PrimaryMonitor(display)).RootHidden;
}

}  // namespace x11
