// The canvas and the memory screen's rasterizer, apart from the program.
#include <gtest/gtest.h>

#include <vector>

#include "backends/memory/MemoryScreen.h"
#include "platform/Graphics.h"

namespace {

using platform::TPenMode;

// Stands in for a drawing surface: it keeps a copy of the tools at each SelectTools and counts the
// ellipses, so a test can tell how often the canvas handed its tools over from how often it drew.
class RecordingContext : public platform::DeviceContext {
public:
    void SelectTools(const platform::TPen& pen, const platform::TBrush& brush) override {
        selections.push_back({pen, brush});
    }
    void Ellipse(int, int, int, int) override { ++ellipses; }

    struct Selection {
        platform::TPen pen;
        platform::TBrush brush;
    };
    std::vector<Selection> selections;
    int ellipses = 0;
};

TEST(CanvasTest, HandsToolsToTheContextOnlyWhenTheyChange) {
    RecordingContext context;
    platform::TCanvas canvas;
    canvas.SetHandle(&context);
    canvas.Pen.Mode = TPenMode::pmXor;
    canvas.Ellipse(0, 0, 10, 10);
    canvas.Ellipse(5, 5, 15, 15);
    // Two ellipses but one selection: the first drawing hands over the tools, and the second finds
    // them unchanged.
    ASSERT_EQ(context.selections.size(), 1u);
    EXPECT_EQ(context.selections[0].pen.Mode, TPenMode::pmXor);
    EXPECT_EQ(context.selections[0].pen.Color, platform::clBlack);
    EXPECT_EQ(context.selections[0].brush.Color, platform::clWhite);

    // Only the brush changes, yet pen and brush are handed over together as one new selection.
    canvas.Brush.Color = platform::clGreen;
    canvas.Ellipse(0, 0, 10, 10);
    ASSERT_EQ(context.selections.size(), 2u);
    EXPECT_EQ(context.selections[1].brush.Color, platform::clGreen);

    // A new handle gets the tools again.
    RecordingContext other;
    canvas.SetHandle(&other);
    canvas.Ellipse(0, 0, 10, 10);
    EXPECT_EQ(other.selections.size(), 1u);
    // Three ellipses went to the first context and one to the second, so the drawing reached a
    // context even when the tools were not sent again.
    EXPECT_EQ(context.ellipses + other.ellipses, 4);
}

TEST(MemoryScreenTest, CopyPaintsPenOnTheOutlineAndBrushInside) {
    memory::MemoryScreen screen(8, 8, 0x123456);
    platform::TPen pen;  // black, copy
    platform::TBrush brush;
    brush.Color = {0, 0, 255};
    // The right and bottom edges are exclusive: a box from 1 to 7 covers pixels 1 to 6, which is
    // why row and column 7 stay background. The last colour component, 255, comes out as the
    // pixel's low byte, 0x0000FF.
    screen.Ellipse(1, 1, 7, 7, pen, brush);
    const std::vector<const char*> expected = {
        "........",  //
        "..oooo..",  //
        ".o####o.",  //
        ".o####o.",  //
        ".o####o.",  //
        ".o####o.",  //
        "..oooo..",  //
        "........",
    };
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const char want = expected[static_cast<std::size_t>(y)][x];
            const memory::Pixel pixel = want == '.' ? 0x123456u : want == 'o' ? 0x000000u : 0x0000FFu;
            EXPECT_EQ(screen.At(x, y), pixel) << x << "," << y;
        }
    }
}

TEST(MemoryScreenTest, EmptyRectanglesDrawNothing) {
    const platform::TPen pen;
    memory::MemoryScreen untouched(8, 8, 0x123456);
    // Three ways to be empty: no width (4 to 4), edges in reverse order (6 to 2), and a proper box
    // that lies wholly off the screen.
    untouched.Ellipse(4, 4, 4, 9, pen, {});
    untouched.Ellipse(6, 6, 2, 2, pen, {});
    untouched.Ellipse(-100, -100, -50, -50, pen, {});
    EXPECT_EQ(untouched.Pixels(), memory::MemoryScreen(8, 8, 0x123456).Pixels());
}

TEST(MemoryScreenTest, XorWithAVisiblePenInvertsTheOutlineToo) {
    memory::MemoryScreen screen(8, 8, 0x0F0F0F);
    platform::TPen pen;
    pen.Color = platform::clWhite;
    pen.Mode = TPenMode::pmXor;
    screen.Ellipse(1, 1, 7, 7, pen, {});
    // White XORed onto 0x0F0F0F gives 0xF0F0F0. (3, 1) lies on the outline and (3, 3) inside,
    // where the default white brush does the same; (1, 1) is a corner of the box that the ellipse
    // does not reach.
    EXPECT_EQ(screen.At(3, 1), 0xF0F0F0u);
    EXPECT_EQ(screen.At(3, 3), 0xF0F0F0u);
    EXPECT_EQ(screen.At(1, 1), 0x0F0F0Fu);
}

}  // namespace
