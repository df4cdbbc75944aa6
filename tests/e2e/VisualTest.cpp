// The disc on screens of other depths and visual classes: on 16-bit
// TrueColor and on 8-bit PseudoColor, whose visual has no colour masks, the
// disc inverts every plane of the pixels it covers, and a stop restores them.
#include "harness/Xlib.h"

#include <thread>

#include "harness/Harness.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

struct VisualCase {
    int Bits;
    std::uint32_t EveryPlane;
    int VisualClass;
};

void PrintTo(const VisualCase& depth, std::ostream* out) {
    *out << depth.Bits << " bits";
}

class ScreenDepth : public ::testing::TestWithParam<VisualCase> {};

// Pixels that differ, and of those the ones that are not the old value with
// every plane inverted.
std::pair<int, int> Inverted(const Image& before, const Image& after, std::uint32_t everyPlane) {
    int changed = 0;
    int wrong = 0;
    for (std::size_t i = 0; i < before.Pixels.size(); ++i) {
        if (before.Pixels[i] != after.Pixels[i]) {
            ++changed;
            wrong += after.Pixels[i] != (before.Pixels[i] ^ everyPlane) ? 1 : 0;
        }
    }
    return {changed, wrong};
}

}  // namespace

TEST_P(ScreenDepth, TheDiscInvertsEveryPlaneAndAStopRestoresThem) {
    const VisualCase depth = GetParam();
    XvfbServer server({640, 480}, depth.Bits);
    XConnection x(server.DisplayName());
    ASSERT_EQ(DefaultVisual(x.Get(), DefaultScreen(x.Get()))->c_class, depth.VisualClass);
    PatternRoot(x);
    ChildOptions onServer;
    onServer.Set = {"DISPLAY=" + server.DisplayName()};
    ChildProcess program(ProgramCommand(), onServer);
    const Window window = WaitForWindow(x, "Streicher", 10s);
    std::this_thread::sleep_for(300ms);  // the window's first drawing
    const Rect client = ClientRect(x, window);
    const Image before = GrabScreen(x);

    // Sauron's middle, in the design's 96 dpi, which a bare Xvfb has.
    ClickAt(x, {client.Left + 78, client.Top + 34});
    std::this_thread::sleep_for(200ms);
    ClickAt(x, {client.Left + 10, client.Top + 10});  // stop: erased
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(GrabScreen(x), before) << "the stop did not restore the screen";
    ClickAt(x, {client.Left + 10, client.Top + 10});  // shown where it stopped
    std::this_thread::sleep_for(200ms);
    const auto [changed, wrong] = Inverted(before, GrabScreen(x), depth.EveryPlane);
    EXPECT_GT(changed, 2000) << "the disc is not seen";
    EXPECT_EQ(wrong, 0) << "pixels changed otherwise than by inverting every plane";
}

INSTANTIATE_TEST_SUITE_P(OtherVisuals, ScreenDepth,
                         ::testing::Values(VisualCase{16, 0xFFFF, TrueColor}, VisualCase{8, 0xFF, PseudoColor}),
                         [](const auto& info) { return std::to_string(info.param.Bits) + "Bits"; });
