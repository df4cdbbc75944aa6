#include "backends/x11/launch/ScreenMode.h"

namespace x11 {

const char* const CannotShowText =
    "Dieser Desktop lässt kein Programm über andere Fenster zeichnen: Unter Wayland erscheint "
    "nichts, was ein Programm auf den Bildschirm von Xwayland selbst zeichnet. Die Scheibe erscheint "
    "in einer X11-Sitzung oder unter einem Wayland-Compositor, der Layer-Shell und Screencopy "
    "anbietet, etwa sway.";

ScreenMode ChooseScreenMode(const ScreenFacts& facts) {
    if (facts.RootHidden) {
        return ScreenMode::OnWayland;
    }
    if (facts.Compositor && facts.Shape) {
        return ScreenMode::Overlay;
    }
    return ScreenMode::DrawOnRoot;
}

}  // namespace x11
