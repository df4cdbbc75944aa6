// How a launch chooses to show the disc, from what it finds out about the desktop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/x11/launch/ScreenMode.h"

namespace {

using x11::ReaderKind;
using x11::ScreenFacts;
using x11::ScreenMode;
using x11::ShowerKind;

const std::vector<std::string> Sway{"wl_compositor", "wl_shm", "wl_output", "zwlr_layer_shell_v1",
                                    "zwlr_screencopy_manager_v1"};
const std::vector<std::string> Gnome{"wl_compositor", "wl_shm", "wl_output", "gtk_shell1", "xdg_wm_base"};
const std::vector<std::string> Plasma{"wl_compositor", "wl_shm", "wl_output", "zwlr_layer_shell_v1",
                                      "org_kde_kwin_fake_input"};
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
    const ScreenMode root{ShowerKind::RootXor, ReaderKind::NotNeeded, {}};
    const ScreenMode overlay{ShowerKind::DiscWindows, ReaderKind::XRoot, {}};
    const ScreenMode layer{ShowerKind::LayerSurface, ReaderKind::Screencopy, {}};
    const ScreenMode gnome{ShowerKind::DiscWindows, ReaderKind::MutterScreenCast, {}};
    const ScreenMode plasma{ShowerKind::LayerSurface, ReaderKind::KWinScreenShot, {}};
    const ScreenMode layerOverExt{ShowerKind::LayerSurface, ReaderKind::ImageCopy, {}};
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
             // GNOME: no layer shell, but Mutter's screen cast on the session
             // bus beneath an X window that Mutter keeps above every other.
             Case{{.RootHidden = true, .Compositor = true, .Shape = true, .WaylandReached = true,
                   .WaylandGlobals = Gnome, .MutterScreenCast = true},
                  gnome},
             // Where layer shell is offered it shows the disc, whoever casts.
             Case{{.RootHidden = true, .Compositor = true, .Shape = true, .WaylandReached = true,
                   .WaylandGlobals = Sway, .MutterScreenCast = true},
                  layer},
             // KDE Plasma: layer shell, and KWin's screenshots in place of a screen copy.
             Case{{.RootHidden = true, .Compositor = true, .Shape = true, .WaylandReached = true,
                   .WaylandGlobals = Plasma, .KWinScreenShot = true},
                  plasma},
             // Where the compositor copies the screen itself, that is read.
             Case{{.RootHidden = true, .Compositor = true, .Shape = true, .WaylandReached = true,
                   .WaylandGlobals = Sway, .KWinScreenShot = true},
                  layer},
             // KWin on X11 composites: the overlay window, read from the root.
             Case{{.RootHidden = false, .Compositor = true, .Shape = true, .WaylandReached = false,
                   .WaylandGlobals = {}, .KWinScreenShot = true},
                  overlay},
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

// A launch asks the session bus for KWin only where the answer can choose.
TEST(ScreenModeTest, OnlyLayerShellWithoutACaptureAsksForKWinsScreenshots) {
    const auto asks = [](bool rootHidden, const std::vector<std::string>& globals) {
        return x11::AsksForKWinScreenShot({.RootHidden = rootHidden, .Compositor = true, .Shape = true,
                                           .WaylandReached = !globals.empty(), .WaylandGlobals = globals});
    };
    EXPECT_TRUE(asks(true, Plasma));
    EXPECT_FALSE(asks(true, Sway));
    EXPECT_FALSE(asks(true, Cosmic));
    EXPECT_FALSE(asks(true, {"wl_compositor", "wl_shm", "wl_output"}));
    EXPECT_FALSE(asks(true, {}));
    EXPECT_FALSE(asks(false, {})) << "an X11 session";
}

TEST(ScreenModeTest, OnlyAReachedCompositorWithoutLayerShellAsksForMuttersScreenCast) {
    const auto asks = [](bool rootHidden, const std::vector<std::string>& globals) {
        return x11::AsksForMutterScreenCast({.RootHidden = rootHidden, .Compositor = true, .Shape = true,
                                             .WaylandReached = !globals.empty(), .WaylandGlobals = globals});
    };
    EXPECT_TRUE(asks(true, Gnome));
    EXPECT_TRUE(asks(true, {"wl_compositor", "wl_shm", "wl_output"})) << "Weston: no name tells it from GNOME";
    EXPECT_FALSE(asks(true, Plasma));
    EXPECT_FALSE(asks(true, Sway));
    EXPECT_FALSE(asks(true, {})) << "no compositor reached";
    EXPECT_FALSE(asks(false, {})) << "an X11 session";
}

TEST(ScreenModeTest, WhereNothingShowsTheDiscTheReasonNamesWhatTheCompositorLacks) {
    struct Case {
        bool Reached;
        std::vector<std::string> Globals;
        bool KWinScreenShot;
        std::string Reason;
    };
    const std::string cannot = x11::CannotShowText;
    const std::string noCapture =
        "zwlr_screencopy_manager_v1 oder ext_image_copy_capture_manager_v1 mit "
        "ext_output_image_capture_source_manager_v1";
    const std::string noKWin = "; am Sitzungsbus fehlt org.kde.KWin.ScreenShot2.";
    for (const Case& c : {
             Case{false, {}, false, cannot},
             Case{false, {}, true, cannot},
             // KDE Plasma whose KWin does not answer on the session bus:
             // layer shell, no capture; half of ext's is none.
             Case{true, Plasma, false, cannot + " Diesem Compositor fehlt: " + noCapture + noKWin},
             Case{true,
                  {"wl_compositor", "wl_shm", "zwlr_layer_shell_v1", "ext_image_copy_capture_manager_v1"}, false,
                  cannot + " Diesem Compositor fehlt: " + noCapture + noKWin},
             // Weston: neither; KWin's screenshots need layer shell too.
             Case{true, {"wl_compositor", "wl_shm", "wl_output"}, false,
                  cannot + " Diesem Compositor fehlt: zwlr_layer_shell_v1, " + noCapture + "."},
             Case{true, {"wl_compositor", "wl_shm", "wl_output"}, true,
                  cannot + " Diesem Compositor fehlt: zwlr_layer_shell_v1, " + noCapture + "."},
             // A capture, but no layer shell to show the disc with.
             Case{true, {"wl_compositor", "wl_shm", "zwlr_screencopy_manager_v1"}, false,
                  cannot + " Diesem Compositor fehlt: zwlr_layer_shell_v1."},
             // GNOME whose Mutter casts nothing on the session bus.
             Case{true, Gnome, false, cannot + " " + x11::GnomeCannotShowText},
         }) {
        const ScreenMode mode = x11::ChooseScreenMode({.RootHidden = true,
                                                       .Compositor = true,
                                                       .Shape = true,
                                                       .WaylandReached = c.Reached,
                                                       .WaylandGlobals = c.Globals,
                                                       .KWinScreenShot = c.KWinScreenShot});
        EXPECT_EQ(mode.Shows, ShowerKind::Nothing);
        EXPECT_EQ(mode.CannotShow, c.Reason);
    }
}

// KDE Plasma whose KWin is on the session bus and gives out no screenshots
// (KWin 6 without OpenGL): the box says so with KWin's words, and not that
// the disc would show under KDE Plasma.
TEST(ScreenModeTest, AKWinWithoutScreenshotsIsNamedInTheReason) {
    const std::string unknown = "org.freedesktop.DBus.Error.UnknownObject: No such object path '/org/kde/KWin/ScreenShot2'";
    const ScreenMode mode = x11::ChooseScreenMode({.RootHidden = true,
                                                   .Compositor = true,
                                                   .Shape = true,
                                                   .WaylandReached = true,
                                                   .WaylandGlobals = Plasma,
                                                   .KWinScreenShot = false,
                                                   .MutterScreenCast = false,
                                                   .KWinWithoutScreenShots = unknown});
    EXPECT_EQ(mode.Shows, ShowerKind::Nothing);
    EXPECT_EQ(mode.CannotShow,
              "KWin gibt auf diesem Desktop keine Bildschirmfotos heraus, und nur mit ihnen zeigt Streicher die "
              "Scheibe unter KDE Plasma: KWin stellt den Bildschirm in Software dar (ohne OpenGL), oder sein Effekt "
              "für Bildschirmfotos ist abgeschaltet. KWin: " + unknown + ".");
    // Where a compositor captures the screen itself, KWin's answer does not matter.
    EXPECT_EQ(x11::ChooseScreenMode({.RootHidden = true,
                                     .Compositor = true,
                                     .Shape = true,
                                     .WaylandReached = true,
                                     .WaylandGlobals = Sway,
                                     .KWinScreenShot = false,
                                     .MutterScreenCast = false,
                                     .KWinWithoutScreenShots = unknown}),
              (ScreenMode{ShowerKind::LayerSurface, ReaderKind::Screencopy, {}}));
}

}  // namespace
