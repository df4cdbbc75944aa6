// The inversion mask: X's own fill of the disc, clipping, the box a presenter
// repaints, and the core's whole run recorded into it instead of drawn.
#include <array>
#include <utility>

#include "DesktopFixture.h"
#include "backends/mask/MaskContext.h"

namespace {

using mask::Box;
using mask::InversionMask;

// The disc X fills for a 60 x 60 rectangle, as read back from an X server:
// each row's first column and its length.
constexpr std::array<std::pair<int, int>, 60> XDiscRows{{
    {30, 1}, {23, 15}, {20, 21}, {17, 27}, {16, 29}, {14, 33}, {12, 36}, {11, 39}, {10, 41}, {9, 43},
    {8, 45}, {7, 47},  {6, 48},  {6, 49},  {5, 51},  {5, 51},  {4, 53},  {3, 55},  {3, 55},  {3, 55},
    {2, 57}, {2, 57},  {2, 57},  {1, 59},  {1, 59},  {1, 59},  {1, 59},  {1, 59},  {1, 59},  {1, 59},
    {0, 60}, {1, 59},  {1, 59},  {1, 59},  {1, 59},  {1, 59},  {1, 59},  {1, 59},  {2, 57},  {2, 57},
    {2, 57}, {3, 55},  {3, 55},  {3, 55},  {4, 53},  {5, 51},  {5, 51},  {6, 49},  {6, 48},  {7, 47},
    {8, 45}, {9, 43},  {10, 41}, {11, 39}, {12, 36}, {14, 33}, {16, 29}, {17, 27}, {20, 21}, {23, 15},
}};

bool InXDisc(int left, int top, int x, int y) {
    if (y < top || y >= top + 60) {
        return false;
    }
    const auto [first, length] = XDiscRows[static_cast<std::size_t>(y - top)];
    return x >= left + first && x < left + first + length;
}

// What XORing 60-pixel discs with these top-left corners onto a clean screen
// leaves inverted, within clip.
std::vector<bool> Expected(int width, int height, const std::vector<std::pair<int, int>>& corners, const Box& clip) {
    std::vector<bool> inverted(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), false);
    for (auto [left, top] : corners) {
        for (int y = std::max(0, clip.Top); y < std::min(height, clip.Bottom); ++y) {
            for (int x = std::max(0, clip.Left); x < std::min(width, clip.Right); ++x) {
                if (InXDisc(left, top, x, y)) {
                    inverted[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)].flip();
                }
            }
        }
    }
    return inverted;
}

std::vector<bool> Pixels(const InversionMask& mask) {
    std::vector<bool> set;
    for (int y = 0; y < mask.Height(); ++y) {
        for (int x = 0; x < mask.Width(); ++x) {
            set.push_back(mask.At(x, y));
        }
    }
    return set;
}

TEST(InversionMaskTest, DiscIsTheFillOfAnXServerAndTwiceIsNothing) {
    InversionMask mask(100, 90);
    const Box everything{0, 0, 100, 90};
    mask.XorEllipse(17, 11, 77, 71, everything);
    EXPECT_EQ(Pixels(mask), Expected(100, 90, {{17, 11}}, everything));
    int count = 0;
    mask.Runs(everything, [&](int, int left, int right) { count += right - left; });
    EXPECT_EQ(count, 2815);
    EXPECT_EQ(mask.Bounds(), (Box{17, 11, 77, 71}));
    EXPECT_EQ(mask.TakeChange(), (Box{17, 11, 77, 71}));
    EXPECT_TRUE(mask.TakeChange().Empty());

    mask.XorEllipse(17, 11, 77, 71, everything);
    EXPECT_TRUE(mask.Clear());
    EXPECT_EQ(mask.TakeChange(), (Box{17, 11, 77, 71}));
}

TEST(InversionMaskTest, OverlapsCancelAndClipsHoldAtEveryEdge) {
    struct Case {
        std::vector<std::pair<int, int>> corners;
        Box clip;
    };
    // Discs across the corners and edges of the mask and of a clip inside
    // it, overlapping ones, one wholly outside, and an empty clip.
    const std::vector<Case> cases = {
        {{{-30, -30}}, {0, 0, 130, 110}},
        {{{100, 80}}, {0, 0, 130, 110}},
        {{{-59, 50}, {129, 50}}, {0, 0, 130, 110}},
        {{{20, 20}, {35, 28}, {50, 36}}, {0, 0, 130, 110}},
        {{{20, 20}, {20, 20}, {21, 20}}, {0, 0, 130, 110}},
        {{{10, 10}, {70, 40}}, {30, 25, 90, 70}},
        {{{200, 200}}, {0, 0, 130, 110}},
        {{{10, 10}}, {50, 50, 50, 90}},
    };
    for (const Case& c : cases) {
        InversionMask mask(130, 110);
        for (auto [left, top] : c.corners) {
            mask.XorEllipse(left, top, left + 60, top + 60, c.clip);
        }
        EXPECT_EQ(Pixels(mask), Expected(130, 110, c.corners, c.clip)) << c.corners.front().first;
        // Whatever is set lies inside the box a presenter is told to repaint.
        const Box changed = mask.TakeChange();
        EXPECT_EQ(changed.United(mask.Bounds()), changed.United({}));
        EXPECT_EQ(changed.Intersected(c.clip), changed);
    }
}

TEST(InversionMaskTest, RunsRebuildTheMaskAndResizingKeepsWhatBothSizesHold) {
    InversionMask mask(150, 100);
    mask.XorEllipse(60, 10, 120, 70, {0, 0, 150, 100});
    mask.XorBox({0, 90, 150, 100});

    InversionMask rebuilt(150, 100);
    int runs = 0;
    mask.Runs({0, 0, 150, 100}, [&](int y, int left, int right) {
        rebuilt.XorBox({left, y, right, y + 1});
        ++runs;
    });
    EXPECT_EQ(Pixels(rebuilt), Pixels(mask));
    EXPECT_EQ(runs, 60 + 10);

    // Only the runs within the box given.
    int inBox = 0;
    mask.Runs({0, 20, 90, 21}, [&](int y, int left, int right) {
        EXPECT_EQ(y, 20);
        EXPECT_EQ(left, 60 + 8);
        EXPECT_EQ(right, 90);
        ++inBox;
    });
    EXPECT_EQ(inBox, 1);

    InversionMask narrower = mask;
    narrower.Resize(100, 80);
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 100; ++x) {
            ASSERT_EQ(narrower.At(x, y), mask.At(x, y)) << x << "," << y;
        }
    }
    EXPECT_EQ(narrower.Bounds(), (Box{60, 10, 100, 70}));
    narrower.Resize(200, 120);
    EXPECT_EQ(narrower.Bounds(), (Box{60, 10, 100, 70}));
    EXPECT_FALSE(narrower.At(100, 40));
}

// The screen's context of a backend that keeps a mask: the memory screen
// shows the mask as its presenter would, pattern XOR mask, repainting only the
// boxes the mask reports as changed.
class RecordingContext : public mask::MaskContext {
public:
    using MaskContext::MaskContext;
    int Ellipses = 0;

private:
    void Recorded(int, int, int, int) override { ++Ellipses; }
};

class MaskedRunTest : public DesktopTest {
protected:
    // The primary monitor: a box of a larger root, away from its corner.
    static constexpr Box Monitor{40, 30, 40 + 200, 30 + 150};
    static constexpr int RootWidth = 300;
    static constexpr int RootHeight = 220;

    void SetUp() override {
        DesktopTest::SetUp();
        root = memory::MemoryScreen(RootWidth, RootHeight);
        PaintPattern(root);
        shown = root;
        desktop->ScreenContexts = [this] {
            auto made = std::make_unique<RecordingContext>(Monitor);
            made->Mask().Resize(RootWidth, RootHeight);
            context = made.get();
            return made;
        };
    }

    // One turn of the event loop: the presenter shows what changed.
    void Present() {
        if (context == nullptr) {
            return;
        }
        const InversionMask& mask = context->Mask();
        const Box changed = context->Mask().TakeChange();
        for (int y = changed.Top; y < changed.Bottom; ++y) {
            for (int x = changed.Left; x < changed.Right; ++x) {
                shown.Set(x, y, root.At(x, y) ^ (mask.At(x, y) ? 0xFFFFFFu : 0u));
            }
        }
    }

    // The root as drawing the discs straight onto it leaves it.
    bool ShownAsDrawn() {
        Present();
        std::vector<std::pair<int, int>> corners;
        for (auto [cx, cy] : centres) {
            corners.emplace_back(Monitor.Left + cx - 30, Monitor.Top + cy - 30);
        }
        const std::vector<bool> inverted = Expected(RootWidth, RootHeight, corners, Monitor);
        for (int y = 0; y < RootHeight; ++y) {
            for (int x = 0; x < RootWidth; ++x) {
                const bool flip = inverted[static_cast<std::size_t>(y) * RootWidth + static_cast<std::size_t>(x)];
                if (shown.At(x, y) != (root.At(x, y) ^ (flip ? 0xFFFFFFu : 0u))) {
                    return false;
                }
            }
        }
        return true;
    }

    void Drawn() { centres.emplace_back(window->State().DiscX, window->State().DiscY); }
    void Ticks(int count) {
        for (int i = 0; i < count; ++i) {
            Drawn();  // the erase at the old centre
            desktop->Tick();
            Drawn();
            ASSERT_TRUE(ShownAsDrawn()) << "tick " << i;
        }
    }

    memory::MemoryScreen root{0, 0};
    memory::MemoryScreen shown{0, 0};
    RecordingContext* context = nullptr;
    std::vector<std::pair<int, int>> centres;  // every disc drawn, in order
};

TEST_F(MaskedRunTest, EveryStateOfTheRunShowsAsDrawingOnTheScreenWould) {
    LaunchAt(100, 70, 9, -4);
    Drawn();
    EXPECT_TRUE(ShownAsDrawn());
    Ticks(40);  // bounces off the top and the right edge of the monitor
    Stop();
    Drawn();
    EXPECT_TRUE(ShownAsDrawn());
    EXPECT_EQ(shown.Pixels(), root.Pixels());
    Stop();  // shown again where it stopped
    Drawn();
    EXPECT_TRUE(ShownAsDrawn());

    // A relaunch leaves the stopped disc as it is; the new one runs.
    LaunchAt(170, 120, -4, 25);
    Drawn();
    Ticks(12);
    Stop();
    Drawn();
    EXPECT_TRUE(ShownAsDrawn());
    EXPECT_NE(shown.Pixels(), root.Pixels());
    EXPECT_EQ(context->Ellipses, static_cast<int>(centres.size()));
}

TEST_F(MaskedRunTest, LaunchesAtTheMonitorsEdgesAreClippedToIt) {
    for (auto [x, y] : {std::pair{25, 25}, std::pair{174, 124}, std::pair{25, 124}, std::pair{174, 25}}) {
        LaunchAt(x, y, 0, 0);
        Drawn();
        ASSERT_TRUE(ShownAsDrawn()) << x << "," << y;
        const Box bounds = context->Mask().Bounds();
        EXPECT_EQ(bounds.Intersected(Monitor), bounds);
        Stop();
        Drawn();
        ASSERT_TRUE(ShownAsDrawn());
        EXPECT_TRUE(context->Mask().Clear());
    }
}

TEST(MaskContextTest, TakesOnlyTheToolsAMaskCanShow) {
    RecordingContext context(Box{0, 0, 10, 10});
    platform::TPen pen;
    pen.Mode = platform::TPenMode::pmXor;
    platform::TBrush brush;
    EXPECT_NO_THROW(context.SelectTools(pen, brush));
    platform::TPen copy = pen;
    copy.Mode = platform::TPenMode::pmCopy;
    EXPECT_THROW(context.SelectTools(copy, brush), std::invalid_argument);
    platform::TPen red = pen;
    red.Color = platform::TColor{255, 0, 0};
    EXPECT_THROW(context.SelectTools(red, brush), std::invalid_argument);
    platform::TBrush grey = brush;
    grey.Color = platform::TColor{128, 128, 128};
    EXPECT_THROW(context.SelectTools(pen, grey), std::invalid_argument);
}

}  // namespace
