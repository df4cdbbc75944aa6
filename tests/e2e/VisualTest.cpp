// The disc on screens of other depths and visual classes: on 16-bit
// TrueColor and on 8-bit PseudoColor, whose visual has no colour masks, the
// disc inverts every plane of the pixels it covers, and a stop restores them.
#include "harness/Xlib.h"

#include <thread>

#include "harness/Eventually.h"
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
    const Rect client = ClientRect(x, window);
    // Sauron's middle, in the design's 96 dpi, which a bare Xvfb has.
    const Point sauron{client.Left + 78, client.Top + 34};
    const Point corner{client.Left + 10, client.Top + 10};

    // The window's first drawing: its button on the green, and then nothing more.
    Image before = GrabScreen(x);
    const auto drawn = [&] {
        std::this_thread::sleep_for(60ms);
        Image now = GrabScreen(x);
        const bool still = now == before && now.At(sauron) != now.At(corner);
        before = std::move(now);
        return still;
    };
    ASSERT_TRUE(Eventually(drawn, 10s, 0ms)) << "the window did not settle with its button";

    ClickAt(x, sauron);
    std::this_thread::sleep_for(200ms);  // a few ticks
    ClickAt(x, corner);  // stop: erased
    EXPECT_TRUE(Eventually([&] { return GrabScreen(x) == before; }, 5s)) << "the stop did not restore the screen";
    ClickAt(x, corner);  // shown where it stopped
    Image shown;
    EXPECT_TRUE(Eventually(
        [&] {
            shown = GrabScreen(x);
            return Inverted(before, shown, depth.EveryPlane).first > 2000;
        },
        5s))
        << "the disc is not seen";
    EXPECT_EQ(Inverted(before, shown, depth.EveryPlane).second, 0)
        << "pixels changed otherwise than by inverting every plane";
}

INSTANTIATE_TEST_SUITE_P(OtherVisuals, ScreenDepth,
                         ::testing::Values(VisualCase{16, 0xFFFF, TrueColor}, VisualCase{8, 0xFF, PseudoColor}),
                         [](const auto& info) { return std::to_string(info.param.Bits) + "Bits"; });
