// A slow link to the X server: whatever the mode, the disc keeps its pace,
// and only the picture of what lies beneath it may come late.
#include <gtest/gtest.h>

#include <thread>

#include "harness/Harness.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

// The disc's moves seen in four seconds, once the link holds what either side
// sends for 50 ms: a round trip takes 100 ms, two ticks.
std::size_t MovesOverASlowLink(CompositorKind compositor) {
    SessionOptions options;
    options.Wallpaper = true;
    options.Compositor = compositor;
    options.ThroughSlowLink = true;
    StreicherSession session(options);
    session.LaunchMovingDisc();
    EXPECT_EQ(ProgramOverlay(session.X()).has_value(), compositor != CompositorKind::NoCompositor);
    session.Link().SetDelay(50ms);
    std::this_thread::sleep_for(300ms);
    return session.WatchDisc(4s, TickArea(session.Primary())).size();
}

}  // namespace

// Drawn on the root, a tick waits for no answer of the server; the overlay
// must not wait for one either.
TEST(SlowServer, TheOverlayKeepsThePaceOfTheRootOverALinkThatAdds50Ms) {
    const std::size_t onRoot = MovesOverASlowLink(CompositorKind::NoCompositor);
    const std::size_t byOverlay = MovesOverASlowLink(CompositorKind::PicomXrender);
    EXPECT_GE(onRoot, 60u) << "drawing on the root lost its pace";
    EXPECT_GE(byOverlay * 5, onRoot * 4) << byOverlay << " moves by the overlay against " << onRoot << " on the root";
}
