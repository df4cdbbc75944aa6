#include "backends/x11/launch/ScreenMode.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace x11 {
namespace {

bool Offers(const ScreenFacts& facts, std::string_view global) {
    return std::find(facts.WaylandGlobals.begin(), facts.WaylandGlobals.end(), global) != facts.WaylandGlobals.end();
}

// What a layer surface needs of the compositor, and what reads the screen
// beneath it there: wlr-screencopy, or on KDE Plasma KWin's screenshots.
constexpr std::array<std::string_view, 3> LayerSurfaceNeeds{"wl_compositor", "wl_shm", "zwlr_layer_shell_v1"};
constexpr std::string_view ScreenCopy = "zwlr_screencopy_manager_v1";

}  // namespace

const char* const CannotShowText =
    "Dieser Desktop lässt kein Programm über andere Fenster zeichnen: Unter Wayland erscheint "
    "nichts, was ein Programm auf den Bildschirm von Xwayland selbst zeichnet. Die Scheibe erscheint "
    "in einer X11-Sitzung, unter einem Wayland-Compositor, der Layer-Shell und Screencopy "
    "anbietet, etwa sway, und unter KDE Plasma, wenn Streicher installiert ist.";

ScreenMode ChooseScreenMode(const ScreenFacts& facts) {
    if (facts.RootHidden) {
        if (!facts.WaylandReached) {
            return {.CannotShow = CannotShowText};
        }
        std::string missing;
        for (const std::string_view need : LayerSurfaceNeeds) {
            if (!Offers(facts, need)) {
                missing += (missing.empty() ? "" : ", ") + std::string(need);
            }
        }
        if (missing.empty() && Offers(facts, ScreenCopy)) {
            return {Shower::LayerSurface, Reader::Screencopy, {}};
        }
        if (missing.empty() && facts.KWinScreenShot) {
            return {Shower::LayerSurface, Reader::KWinScreenShot, {}};
        }
        missing += (missing.empty() ? "" : ", ") + std::string(ScreenCopy);
        // Layer shell without a screen copy: KDE Plasma's KWin, whose own
        // way to the screen's pixels is not on the session bus either.
        const std::string kwin =
            Offers(facts, "zwlr_layer_shell_v1") ? "; am Sitzungsbus fehlt org.kde.KWin.ScreenShot2" : "";
        return {.CannotShow = std::string(CannotShowText) + " Diesem Compositor fehlt: " + missing + kwin + "."};
    }
    if (facts.Compositor && facts.Shape) {
        return {Shower::OverlayWindow, Reader::XRoot, {}};
    }
    return {Shower::RootXor, Reader::NotNeeded, {}};
}

}  // namespace x11
