/*
 * Checks the way from the X resources to pixels: XftDpi takes the dpi out of the resource text,
 * and DisplayScale turns design lengths into pixels for that dpi and a monitor. Each has a table
 * of cases that run through one test body. A case's name becomes part of its test's name, so it
 * must be unique within its table and hold only letters, digits and underscores.
 */
#include "backends/x11/window/DisplayScale.h"

#include <gtest/gtest.h>

#include <string>

using x11::DisplayScale;
using x11::XftDpi;

namespace {

struct DpiLine {
    const char* Name;
    const char* Resources;
    double Dpi;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DpiLine. It makes a failure show the case's name.
void PrintTo(const DpiLine& line, std::ostream* out) {
    *out << line.Name;
}

class XftDpiResource : public ::testing::TestWithParam<DpiLine> {};

}  // namespace

TEST_P(XftDpiResource, IsTakenOnlyWhenFiniteAndInTheSaneRange) {
    EXPECT_DOUBLE_EQ(XftDpi(GetParam().Resources), GetParam().Dpi);
}

// Both ends of the range, 48 and 960, are taken as they are, while 47.9 and 961 fall back to 96.
// So do a missing entry, null resources and text that is no number. 1e308 is still a finite
// double, so that case rests on the range alone.
INSTANTIATE_TEST_SUITE_P(
    Values, XftDpiResource,
    ::testing::Values(DpiLine{"NoResources", nullptr, 96}, DpiLine{"Empty", "", 96},
                      DpiLine{"NotSet", "Xcursor.size: 24\n", 96}, DpiLine{"Double", "Xft.dpi: 192\n", 192},
                      DpiLine{"AmongOthers", "Xcursor.size: 24\nXft.dpi:\t144\nXft.hinting: 1\n", 144},
                      DpiLine{"Fraction", "Xft.dpi: 120.5\n", 120.5}, DpiLine{"Lowest", "Xft.dpi: 48\n", 48},
                      DpiLine{"Highest", "Xft.dpi: 960\n", 960}, DpiLine{"Zero", "Xft.dpi: 0\n", 96},
                      DpiLine{"Negative", "Xft.dpi: -96\n", 96}, DpiLine{"One", "Xft.dpi: 1\n", 96},
                      DpiLine{"BelowTheRange", "Xft.dpi: 47.9\n", 96},
                      DpiLine{"AboveTheRange", "Xft.dpi: 961\n", 96}, DpiLine{"Huge", "Xft.dpi: 40000\n", 96},
                      DpiLine{"Overflowing", "Xft.dpi: 1e308\n", 96}, DpiLine{"Infinite", "Xft.dpi: inf\n", 96},
                      DpiLine{"NotANumber", "Xft.dpi: nan\n", 96}, DpiLine{"Text", "Xft.dpi: large\n", 96}),
    [](const ::testing::TestParamInfo<DpiLine>& info) { return std::string(info.param.Name); });

namespace {

struct Scaling {
    const char* Name;
    double Dpi;
    x11::PixelSize Monitor;
    x11::PixelSize Client;  // the design's 168 x 76 at 96 dpi, scaled
    int Font;               // the design's 13 pixels
};

void PrintTo(const Scaling& scaling, std::ostream* out) {
    *out << scaling.Name;
}

class Scale : public ::testing::TestWithParam<Scaling> {};

}  // namespace

// One scale object converts width, height and font size, so a limit set by the monitor shrinks all
// three alike.
TEST_P(Scale, RoundsToTheNearestPixelAndGrowsNoFurtherThanTheMonitor) {
    const DisplayScale scale(GetParam().Dpi, 96, {168, 76}, GetParam().Monitor);
    EXPECT_EQ(scale(168), GetParam().Client.Width);
    EXPECT_EQ(scale(76), GetParam().Client.Height);
    EXPECT_EQ(scale(13), GetParam().Font);
}

// At 960 dpi the factor would be 10 and the width 1680. A monitor 1024 wide lowers it to 1024 /
// 168, about 6.095, which gives 463 for the height and 79 for the font. A height of 304 lowers it
// to 304 / 76 = 4. The monitor never pushes the factor below 1: at 192 dpi on 40 x 40 the design
// size stays. A low dpi still does, as 72 gives 0.75.
INSTANTIATE_TEST_SUITE_P(
    DpiAndMonitor, Scale,
    ::testing::Values(Scaling{"Design", 96, {1920, 1080}, {168, 76}, 13},
                      Scaling{"Double", 192, {1920, 1080}, {336, 152}, 26},
                      // 197.75 x 89.46, 15.30: rounded, not cut.
                      Scaling{"Rounded", 113, {1920, 1080}, {198, 89}, 15},
                      Scaling{"Smaller", 72, {1920, 1080}, {126, 57}, 10},
                      Scaling{"AsWideAsTheMonitor", 960, {1024, 768}, {1024, 463}, 79},
                      Scaling{"AsHighAsTheMonitor", 960, {4000, 304}, {672, 304}, 52},
                      Scaling{"DesignSizeOnATinyMonitor", 192, {40, 40}, {168, 76}, 13},
                      Scaling{"SmallerOnATinyMonitor", 72, {40, 40}, {126, 57}, 10}),
    [](const ::testing::TestParamInfo<Scaling>& info) { return std::string(info.param.Name); });
