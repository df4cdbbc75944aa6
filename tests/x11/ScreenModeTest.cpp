// How a launch chooses to show the disc, from what it finds out about the desktop.
#include <gtest/gtest.h>

#include "backends/x11/launch/ScreenMode.h"

namespace {

using x11::ScreenFacts;
using x11::ScreenMode;

TEST(ScreenModeTest, EachDesktopGetsTheModeThatShowsTheDisc) {
    struct Case {
        ScreenFacts Facts;
        ScreenMode Mode;
    };
    for (const Case& c : {
             Case{{.RootHidden = false, .Compositor = false, .Shape = true}, ScreenMode::DrawOnRoot},
             Case{{.RootHidden = false, .Compositor = false, .Shape = false}, ScreenMode::DrawOnRoot},
             Case{{.RootHidden = false, .Compositor = true, .Shape = true}, ScreenMode::Overlay},
             // Without shapes an overlay would cover the screen: the root is all there is.
             Case{{.RootHidden = false, .Compositor = true, .Shape = false}, ScreenMode::DrawOnRoot},
             // A rootless Xwayland shows nothing of the root, whatever else it
             // offers: the disc can only go through the Wayland compositor.
             Case{{.RootHidden = true, .Compositor = true, .Shape = true}, ScreenMode::OnWayland},
             Case{{.RootHidden = true, .Compositor = false, .Shape = true}, ScreenMode::OnWayland},
         }) {
        EXPECT_EQ(x11::ChooseScreenMode(c.Facts), c.Mode)
            << c.Facts.RootHidden << c.Facts.Compositor << c.Facts.Shape;
    }
}

}  // namespace
