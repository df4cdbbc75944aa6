#include "backends/x11/launch/ScreenMode.h"

#include <algorithm>
#include <array>
#include <string_view>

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

}  // namespace

const char* const CannotShowText =
    "Dieser Desktop lässt kein Programm über andere Fenster zeichnen: Unter Wayland erscheint "
    "nichts, was ein Programm auf den Bildschirm von Xwayland selbst zeichnet. Die Scheibe erscheint "
    "in einer X11-Sitzung oder unter einem Wayland-Compositor, der Layer-Shell und eine Aufnahme des "
    "Bildschirms anbietet, etwa sway oder COSMIC.";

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
        Reader reader = Reader::NotNeeded;
        if (OffersAll(facts, ImageCopyNeeds)) {
            reader = Reader::ImageCopy;
        } else if (Offers(facts, ScreencopyNeeds)) {
            reader = Reader::Screencopy;
        } else {
            missing += (missing.empty() ? "" : ", ") + std::string(ScreencopyNeeds) + " oder " +
                       std::string(ImageCopyNeeds[0]) + " mit " + std::string(ImageCopyNeeds[1]);
        }
        if (!missing.empty()) {
            return {.CannotShow = std::string(CannotShowText) + " Diesem Compositor fehlt: " + missing + "."};
        }
        return {Shower::LayerSurface, reader, {}};
    }
    if (facts.Compositor && facts.Shape) {
        return {Shower::OverlayWindow, Reader::XRoot, {}};
    }
    return {Shower::RootXor, Reader::NotNeeded, {}};
}

}  // namespace x11
