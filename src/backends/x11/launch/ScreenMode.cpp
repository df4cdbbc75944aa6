#include "backends/x11/launch/ScreenMode.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "backends/kwin/ScreenShotReader.h"
#include "backends/kwin/Texts.h"

namespace x11 {
namespace {

bool Offers(const ScreenFacts& facts, std::string_view global) {
    return std::find(facts.WaylandGlobals.begin(), facts.WaylandGlobals.end(), global) != facts.WaylandGlobals.end();
}

// What a layer surface needs of the compositor, and what each reader of the
// screen beneath it needs beside.
constexpr std::array<std::string_view, 3> LayerSurfaceNeeds{"wl_compositor", "wl_shm", "zwlr_layer_shell_v1"};
constexpr std::array<std::string_view, 2> ImageCopyNeeds{"ext_image_copy_capture_manager_v1",
                                                         "ext_output_image_capture_source_manager_v1"};
constexpr std::string_view ScreencopyNeeds = "zwlr_screencopy_manager_v1";

template <std::size_t N>
bool OffersAll(const ScreenFacts& facts, const std::array<std::string_view, N>& needs) {
    return std::all_of(needs.begin(), needs.end(), [&](std::string_view need) { return Offers(facts, need); });
}

// Only GNOME's Mutter offers GTK's own protocol.
constexpr std::string_view GnomeShell = "gtk_shell1";

}  // namespace

const char* const CannotShowText =
    "Dieser Desktop lässt kein Programm über andere Fenster zeichnen: Unter Wayland erscheint "
    "nichts, was ein Programm auf den Bildschirm von Xwayland selbst zeichnet. Die Scheibe erscheint "
    "in einer X11-Sitzung, unter einem Wayland-Compositor, der Layer-Shell und eine Aufnahme des "
    "Bildschirms anbietet, etwa sway oder COSMIC, unter GNOME und, wenn Streicher installiert ist, "
    "unter KDE Plasma.";

bool AsksForKWinScreenShot(const ScreenFacts& facts) {
    return facts.RootHidden && Offers(facts, "zwlr_layer_shell_v1") && !OffersAll(facts, ImageCopyNeeds) &&
           !Offers(facts, ScreencopyNeeds);
}

bool AsksForMutterScreenCast(const ScreenFacts& facts) {
    return facts.RootHidden && facts.WaylandReached && !Offers(facts, "zwlr_layer_shell_v1");
}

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
        if (AsksForMutterScreenCast(facts) && facts.MutterScreenCast) {
            return {ShowerKind::DiscWindows, ReaderKind::MutterScreenCast, {}};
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
        ReaderKind reader = ReaderKind::NotNeeded;
        std::string kwin;
        if (OffersAll(facts, ImageCopyNeeds)) {
            reader = ReaderKind::ImageCopy;
        } else if (Offers(facts, ScreencopyNeeds)) {
            reader = ReaderKind::Screencopy;
        } else if (AsksForKWinScreenShot(facts) && facts.KWinScreenShot) {
            reader = ReaderKind::KWinScreenShot;
        } else if (AsksForKWinScreenShot(facts) && !facts.KWinWithoutScreenShots.empty()) {
            return {.CannotShow =
                        std::string(kwin::texts::NoScreenShots) + " KWin: " + facts.KWinWithoutScreenShots + "."};
        } else {
            missing += (missing.empty() ? "" : ", ") + std::string(ScreencopyNeeds) + " oder " +
                       std::string(ImageCopyNeeds[0]) + " mit " + std::string(ImageCopyNeeds[1]);
            // Layer shell and no capture protocol: KDE Plasma's KWin, whose
            // own way to the screen's pixels is not on the session bus either.
            if (AsksForKWinScreenShot(facts)) {
                kwin = "; am Sitzungsbus fehlt org.kde.KWin.ScreenShot2";
            }
        }
        if (!missing.empty()) {
            return {.CannotShow = std::string(CannotShowText) + " Diesem Compositor fehlt: " + missing + kwin + "."};
        }
        return {ShowerKind::LayerSurface, reader, {}};
    }
    if (facts.Compositor && facts.Shape) {
        return {ShowerKind::DiscWindows, ReaderKind::XRoot, {}};
    }
    return {ShowerKind::RootXor, ReaderKind::NotNeeded, {}};
}

}  // namespace x11
