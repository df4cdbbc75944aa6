// How a launch chooses to show the disc, from what it finds out about the desktop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/x11/launch/ScreenMode.h"

namespace {

using x11::Reader;
using x11::ScreenFacts;
using x11::ScreenMode;
using x11::Shower;

const std::vector<std::string> Sway{"wl_compositor", "wl_shm", "wl_output", "zwlr_layer_shell_v1",
                                    "zwlr_screencopy_manager_v1"};
// wlroots 0.19 and later: both captures.
const std::vector<std::string> NewWlroots{"wl_compositor",
                                          "wl_shm",
                                          "wl_output",
                                          "zwlr_layer_shell_v1",
                                          "zwlr_screencopy_manager_v1",
                                          "ext_output_image_capture_source_manager_v1",
                                          "ext_image_copy_capture_manager_v1"};
const std::vector<std::string> Cosmic{"wl_compositor",
                                      "wl_shm",
                                      "wl_output",
                                      "zwlr_layer_shell_v1",
                                      "ext_output_image_capture_source_manager_v1",
                                      "ext_image_copy_capture_manager_v1"};

TEST(ScreenModeTest, EachDesktopGetsTheShowerAndTheReaderThatShowTheDisc) {
    const ScreenMode root{Shower::RootXor, Reader::NotNeeded, {}};
    const ScreenMode overlay{Shower::OverlayWindow, Reader::XRoot, {}};
    const ScreenMode layer{Shower::LayerSurface, Reader::Screencopy, {}};
    const ScreenMode layerOverExt{Shower::LayerSurface, Reader::ImageCopy, {}};
    struct Case {
        ScreenFacts Facts;
        ScreenMode Mode;
    };
    for (const Case& c : {
             Case{{.RootHidden = false, .Compositor = false, .Shape = true, .WaylandReached = false, .WaylandGlobals = {}}, root},
             Case{{.RootHidden = false, .Compositor = false, .Shape = false, .WaylandReached = false, .WaylandGlobals = {}}, root},
             Case{{.RootHidden = false, .Compositor = true, .Shape = true, .WaylandReached = false, .WaylandGlobals = {}}, overlay},
             // Without shapes an overlay would cover the screen: the root is all there is.
             Case{{.RootHidden = false, .Compositor = true, .Shape = false, .WaylandReached = false, .WaylandGlobals = {}}, root},
             // A rootless Xwayland shows nothing of the root, whatever else it
             // offers: the disc can only go through the Wayland compositor.
             Case{{.RootHidden = true, .Compositor = true, .Shape = true, .WaylandReached = true, .WaylandGlobals = Sway},
                  layer},
             Case{{.RootHidden = true, .Compositor = false, .Shape = true, .WaylandReached = true,
                   .WaylandGlobals = Sway},
                  layer},
             // Where both captures are offered, the one wlroots keeps.
             Case{{.RootHidden = true, .Compositor = true, .Shape = true, .WaylandReached = true,
                   .WaylandGlobals = NewWlroots},
                  layerOverExt},
             Case{{.RootHidden = true, .Compositor = true, .Shape = true, .WaylandReached = true,
                   .WaylandGlobals = Cosmic},
                  layerOverExt},
         }) {
        EXPECT_EQ(x11::ChooseScreenMode(c.Facts), c.Mode)
            << c.Facts.RootHidden << c.Facts.Compositor << c.Facts.Shape;
    }
}

TEST(ScreenModeTest, WhereNothingShowsTheDiscTheReasonNamesWhatTheCompositorLacks) {
    struct Case {
        bool Reached;
        std::vector<std::string> Globals;
        std::string Reason;
    };
    const std::string cannot = x11::CannotShowText;
    for (const Case& c : {
             Case{false, {}, cannot},
             // KDE Plasma: layer shell, no capture; half of ext's is none.
             Case{true,
                  {"wl_compositor", "wl_shm", "zwlr_layer_shell_v1", "ext_image_copy_capture_manager_v1"},
                  cannot + " Diesem Compositor fehlt: zwlr_screencopy_manager_v1 oder "
                           "ext_image_copy_capture_manager_v1 mit ext_output_image_capture_source_manager_v1."},
             // GNOME, Weston: neither.
             Case{true, {"wl_compositor", "wl_shm", "wl_output"},
                  cannot + " Diesem Compositor fehlt: zwlr_layer_shell_v1, zwlr_screencopy_manager_v1 oder "
                           "ext_image_copy_capture_manager_v1 mit ext_output_image_capture_source_manager_v1."},
             // A capture, but no layer shell to show the disc with.
             Case{true, {"wl_compositor", "wl_shm", "zwlr_screencopy_manager_v1"},
                  cannot + " Diesem Compositor fehlt: zwlr_layer_shell_v1."},
         }) {
        const ScreenMode mode = x11::ChooseScreenMode(
            {.RootHidden = true, .Compositor = true, .Shape = true, .WaylandReached = c.Reached, .WaylandGlobals = c.Globals});
        EXPECT_EQ(mode.Shows, Shower::Nothing);
        EXPECT_EQ(mode.CannotShow, c.Reason);
    }
}

}  // namespace
