// A slow link to the X server: whatever the mode, the disc keeps its pace,
// and only the picture of what lies beneath it may come late.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <thread>
#include <vector>

#include "harness/Harness.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

// How far the disc went from box to box, in pixels along both axes.
std::vector<int> Steps(const std::vector<Rect>& boxes) {
    std::vector<int> steps;
    for (std::size_t i = 1; i < boxes.size(); ++i) {
        steps.push_back(std::abs(boxes[i].Left - boxes[i - 1].Left) + std::abs(boxes[i].Top - boxes[i - 1].Top));
    }
    return steps;
}

// The ticks the disc made in four seconds, once the link holds what either
// side sends for 50 ms (a round trip takes 100 ms, two ticks), judged by how
// far it went: its step is measured first, over a link that holds nothing,
// where the screen shows every tick. The screen may show fewer pictures
// over the slow link; what counts is that the disc keeps its pace.
double TicksOverASlowLink(CompositorKind compositor) {
    SessionOptions options;
    options.Wallpaper = true;
    options.Compositor = compositor;
    options.ThroughSlowLink = true;
    StreicherSession session(options);
    session.LaunchMovingDisc();
    EXPECT_EQ(ProgramOverlay(session.X()).has_value(), compositor != CompositorKind::NoCompositor);
    const Rect area = TickArea(session.Primary());
    std::vector<int> perTick = Steps(session.WatchDisc(1s, area));
    if (perTick.empty()) {
        ADD_FAILURE() << "the disc did not move";
        return 0;
    }
    // A bounce clamps the disc short of its step: the middle one is a whole step.
    std::nth_element(perTick.begin(), perTick.begin() + perTick.size() / 2, perTick.end());
    const int step = perTick[perTick.size() / 2];
    session.Link().SetDelay(50ms);
    std::this_thread::sleep_for(300ms);
    const std::vector<int> travel = Steps(session.WatchDisc(4s, area));
    return std::accumulate(travel.begin(), travel.end(), 0.0) / step;
}

}  // namespace

// Drawn on the root, a tick waits for no answer of the server; the overlay
// must not wait for one either.
TEST(SlowServer, TheOverlayKeepsThePaceOfTheRootOverALinkThatAdds50Ms) {
    const double onRoot = TicksOverASlowLink(CompositorKind::NoCompositor);
    const double byOverlay = TicksOverASlowLink(CompositorKind::PicomXrender);
    EXPECT_GE(onRoot, 60) << "drawing on the root lost its pace";
    EXPECT_GE(byOverlay, 0.8 * onRoot) << "about " << byOverlay << " ticks by the overlay against " << onRoot
                                       << " on the root";
}
