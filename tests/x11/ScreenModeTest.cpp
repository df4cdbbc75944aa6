// How a launch chooses to show the disc, from what it finds out about the desktop.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "backends/x11/launch/Readers.h"
#include "backends/x11/launch/ScreenMode.h"

namespace {

using x11::ReaderKind;
using x11::ScreenFacts;
using x11::ScreenMode;
using x11::ShowerKind;

// What the session bus answers to the readers that ask it.
struct Bus {
    bool KWinScreenShot = false;
    bool MutterScreenCast = false;
    // Where KWin is on the bus without its screenshot service: KWin's error.
    std::string KWinWithoutScreenShots = {};
};

// The choice, with the readers' questions answered as bus does, and the
// kinds of reader that asked, each once at most.
ScreenMode Choose(const ScreenFacts& facts, const Bus& bus = {}, std::vector<ReaderKind>* asked = nullptr) {
    return x11::ChooseScreenMode(facts, [&](const x11::ReaderRow& row) -> dbus::ServiceLook {
        if (asked) {
            EXPECT_EQ(std::count(asked->begin(), asked->end(), row.Reads), 0) << "asked twice";
            asked->push_back(row.Reads);
        }
        switch (row.Reads) {
        case ReaderKind::KWinScreenShot:
            return {bus.KWinScreenShot, bus.KWinWithoutScreenShots};
        case ReaderKind::MutterScreenCast:
            return {bus.MutterScreenCast, {}};
        default:
            ADD_FAILURE() << "a reader that needs no service was asked";
            return {};
        }
    });
}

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
    const ScreenMode root{ShowerKind::RootXor, std::nullopt, {}};
    const ScreenMode overlay{ShowerKind::DiscWindows, ReaderKind::XRoot, {}};
    const ScreenMode layer{ShowerKind::LayerSurface, ReaderKind::Screencopy, {}};
    const ScreenMode gnome{ShowerKind::DiscWindows, ReaderKind::MutterScreenCast, {}};
    const ScreenMode plasma{ShowerKind::LayerSurface, ReaderKind::KWinScreenShot, {}};
    const ScreenMode layerOverExt{ShowerKind::LayerSurface, ReaderKind::ImageCopy, {}};
    struct Case {
        ScreenFacts Facts;
        Bus Answers;
        ScreenMode Mode;
    };
    for (const Case& c : {
             Case{{.RootHidden = false, .Compositor = false, .Shape = true, .WaylandReached = false, .WaylandGlobals = {}}, {}, root},
             Case{{.RootHidden = false, .Compositor = false, .Shape = false, .WaylandReached = false, .WaylandGlobals = {}}, {}, root},
             Case{{.RootHidden = false, .Compositor = true, .Shape = true, .WaylandReached = false, .WaylandGlobals = {}}, {}, overlay},
             // Without shapes an overlay would cover the screen: the root is all there is.
             Case{{.RootHidden = false, .Compositor = true, .Shape = false, .WaylandReached = false, .WaylandGlobals = {}}, {}, root},
             // A rootless Xwayland shows nothing of the root, whatever else it
             // offers: the disc can only go through the Wayland compositor.
             Case{{.RootHidden = true, .Compositor = true, .Shape = true, .WaylandReached = true, .WaylandGlobals = Sway}, {},
                  layer},
             Case{{.RootHidden = true, .Compositor = false, .Shape = true, .WaylandReached = true,
                   .WaylandGlobals = Sway}, {},
                  layer},
             // GNOME: no layer shell, but Mutter's screen cast on the session
             // bus beneath an X window that Mutter keeps above every other.
             Case{{.RootHidden = true, .Compositor = true, .Shape = true, .WaylandReached = true,
                   .WaylandGlobals = Gnome}, {.MutterScreenCast = true},
                  gnome},
             // Where layer shell is offered it shows the disc, whoever casts.
             Case{{.RootHidden = true, .Compositor = true, .Shape = true, .WaylandReached = true,
                   .WaylandGlobals = Sway}, {.MutterScreenCast = true},
                  layer},
             // KDE Plasma: layer shell, and KWin's screenshots in place of a screen copy.
             Case{{.RootHidden = true, .Compositor = true, .Shape = true, .WaylandReached = true,
                   .WaylandGlobals = Plasma}, {.KWinScreenShot = true},
                  plasma},
             // Where the compositor copies the screen itself, that is read.
             Case{{.RootHidden = true, .Compositor = true, .Shape = true, .WaylandReached = true,
                   .WaylandGlobals = Sway}, {.KWinScreenShot = true},
                  layer},
             // KWin on X11 composites: the overlay window, read from the root.
             Case{{.RootHidden = false, .Compositor = true, .Shape = true, .WaylandReached = false,
                   .WaylandGlobals = {}}, {.KWinScreenShot = true},
                  overlay},
             // Where both captures are offered, the one wlroots keeps.
             Case{{.RootHidden = true, .Compositor = true, .Shape = true, .WaylandReached = true,
                   .WaylandGlobals = NewWlroots}, {},
                  layerOverExt},
             Case{{.RootHidden = true, .Compositor = true, .Shape = true, .WaylandReached = true,
                   .WaylandGlobals = Cosmic}, {},
                  layerOverExt},
         }) {
        EXPECT_EQ(Choose(c.Facts, c.Answers), c.Mode)
            << c.Facts.RootHidden << c.Facts.Compositor << c.Facts.Shape;
    }
}

// A launch asks the session bus for a reader's service only where the answer
// can choose: where the walk reaches the reader and all else it needs holds.
TEST(ScreenModeTest, OnlyTheDesktopsWhoseAnswerChoosesAskTheSessionBus) {
    using enum ReaderKind;
    struct Case {
        bool RootHidden;
        std::vector<std::string> Globals;
        std::vector<ReaderKind> Asked;
    };
    for (const Case& c : {
             // Layer shell without a capture: KWin's screenshots.
             Case{true, Plasma, {KWinScreenShot}},
             Case{true, {"wl_compositor", "wl_shm", "zwlr_layer_shell_v1", "ext_image_copy_capture_manager_v1"},
                  {KWinScreenShot}},
             Case{true, Sway, {}},
             Case{true, Cosmic, {}},
             // No layer shell: Mutter's screen cast, on Weston too, as no name
             // tells it from GNOME.
             Case{true, Gnome, {MutterScreenCast}},
             Case{true, {"wl_compositor", "wl_shm", "wl_output"}, {MutterScreenCast}},
             Case{true, {"wl_compositor", "wl_shm", "zwlr_screencopy_manager_v1"}, {MutterScreenCast}},
             // GNOME's own protocol beside layer shell: GNOME's box, with no
             // answer of KWin's to wait for.
             Case{true, {"wl_compositor", "wl_shm", "zwlr_layer_shell_v1", "gtk_shell1"}, {}},
             Case{true, {}, {}},
             Case{false, {}, {}},
         }) {
        std::vector<ReaderKind> asked;
        Choose({.RootHidden = c.RootHidden, .Compositor = true, .Shape = true, .WaylandReached = !c.Globals.empty(),
                .WaylandGlobals = c.Globals},
               {}, &asked);
        EXPECT_EQ(asked, c.Asked) << c.Globals.size() << " globals";
    }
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
        const ScreenMode mode = Choose({.RootHidden = true,
                                        .Compositor = true,
                                        .Shape = true,
                                        .WaylandReached = c.Reached,
                                        .WaylandGlobals = c.Globals},
                                       {.KWinScreenShot = c.KWinScreenShot});
        EXPECT_EQ(mode.Shows, ShowerKind::Nothing);
        EXPECT_EQ(mode.CannotShow, c.Reason);
    }
}

// KDE Plasma whose KWin is on the session bus and gives out no screenshots
// (KWin 6 without OpenGL): the box says so with KWin's words, and not that
// the disc would show under KDE Plasma.
TEST(ScreenModeTest, AKWinWithoutScreenshotsIsNamedInTheReason) {
    const std::string unknown = "org.freedesktop.DBus.Error.UnknownObject: No such object path '/org/kde/KWin/ScreenShot2'";
    const Bus kwinWithout{.KWinScreenShot = false, .MutterScreenCast = false, .KWinWithoutScreenShots = unknown};
    const ScreenMode mode = Choose(
        {.RootHidden = true, .Compositor = true, .Shape = true, .WaylandReached = true, .WaylandGlobals = Plasma},
        kwinWithout);
    EXPECT_EQ(mode.Shows, ShowerKind::Nothing);
    EXPECT_EQ(mode.CannotShow,
              "KWin gibt auf diesem Desktop keine Bildschirmfotos heraus, und nur mit ihnen zeigt Streicher die "
              "Scheibe unter KDE Plasma: KWin stellt den Bildschirm in Software dar (ohne OpenGL), oder sein Effekt "
              "für Bildschirmfotos ist abgeschaltet. KWin: " + unknown + ".");
    // Where a compositor captures the screen itself, KWin's answer does not matter.
    EXPECT_EQ(Choose({.RootHidden = true, .Compositor = true, .Shape = true, .WaylandReached = true,
                      .WaylandGlobals = Sway},
                     kwinWithout),
              (ScreenMode{ShowerKind::LayerSurface, ReaderKind::Screencopy, {}}));
}

}  // namespace
