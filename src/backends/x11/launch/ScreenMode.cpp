#include "backends/x11/launch/ScreenMode.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace x11 {
namespace {

bool Offers(const ScreenFacts& facts, std::string_view global) {
    return std::find(facts.WaylandGlobals.begin(), facts.WaylandGlobals.end(), global) != facts.WaylandGlobals.end();
}

// What a layer surface and its screen copy need of the compositor.
constexpr std::array<std::string_view, 4> LayerSurfaceNeeds{"wl_compositor", "wl_shm", "zwlr_layer_shell_v1",
                                                            "zwlr_screencopy_manager_v1"};
constexpr std::string_view LayerShell = "zwlr_layer_shell_v1";
// Only GNOME's Mutter offers GTK's own protocol.
constexpr std::string_view GnomeShell = "gtk_shell1";

}  // namespace

const char* const CannotShowText =
    "Dieser Desktop lässt kein Programm über andere Fenster zeichnen: Unter Wayland erscheint "
    "nichts, was ein Programm auf den Bildschirm von Xwayland selbst zeichnet. Die Scheibe erscheint "
    "in einer X11-Sitzung oder unter einem Wayland-Compositor, der Layer-Shell und Screencopy "
    "anbietet, etwa sway.";

const char* const GnomeCannotShowText =
    "Unter GNOME zeigt Streicher die Scheibe mit Hilfe der Bildschirmübertragung von Mutter, "
    "doch am Sitzungsbus antwortet org.gnome.Mutter.ScreenCast nicht.";

ScreenMode ChooseScreenMode(const ScreenFacts& facts) {
    if (facts.RootHidden) {
        if (!facts.WaylandReached) {
            return {.CannotShow = CannotShowText};
        }
        // GNOME: Mutter keeps an X window that asks for no manager above
        // every window (its Xwayland shapes windows), and casts what lies
        // beneath it.
        if (!Offers(facts, LayerShell) && facts.MutterScreenCast) {
            return {Shower::OverlayWindow, Reader::MutterScreenCast, {}};
        }
        if (Offers(facts, GnomeShell)) {
            return {.CannotShow = std::string(CannotShowText) + " " + GnomeCannotShowText};
        }
        std::string missing;
        for (const std::string_view need : LayerSurfaceNeeds) {
            if (!Offers(facts, need)) {
                missing += (missing.empty() ? "" : ", ") + std::string(need);
            }
        }
        if (!missing.empty()) {
            return {.CannotShow = std::string(CannotShowText) + " Diesem Compositor fehlt: " + missing + "."};
        }
        return {Shower::LayerSurface, Reader::Screencopy, {}};
    }
    if (facts.Compositor && facts.Shape) {
        return {Shower::OverlayWindow, Reader::XRoot, {}};
    }
    return {Shower::RootXor, Reader::NotNeeded, {}};
}

}  // namespace x11
