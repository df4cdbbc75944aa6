// The window as the desktop sees it, whichever program shows it: its size,
// hints, cursor, icon, colour and place.
#include <gtest/gtest.h>

#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <chrono>
#include <set>
#include <string>

#include "harness/Eventually.h"
#include "harness/FrameHints.h"
#include "harness/Harness.h"

using namespace e2e;

namespace {

// The name the cursor theme gave the pointer's shape, once the program has
// answered the pointer's move to the given place (or the last one seen).
std::string CursorNameAt(const StreicherSession& session, Point at, const std::string& expected) {
    MovePointer(session.X(), at);
    std::string name;
    Eventually(
        [&] {
            XFixesCursorImage* cursor = XFixesGetCursorImage(session.X().Get());
            if (cursor != nullptr) {
                name = cursor->name != nullptr ? cursor->name : "";
                XFree(cursor);
            }
            return name == expected;
        },
        std::chrono::seconds(2), std::chrono::milliseconds(20));
    return name;
}

// The sizes of the icon images the window offers, each checked to be the program's ring.
std::set<long> IconSizes(const StreicherSession& session) {
    std::set<long> sizes;
    for (const IconImage& image : WindowIcon(session.X(), session.MainWindow())) {
        EXPECT_TRUE(IsAGoldenRing(image));
        sizes.insert(image.Width);
    }
    return sizes;
}

}  // namespace

TEST(Window, PointsWithAHandOverTheClientAreaAndTheArrowOverTheButton) {
    StreicherSession session;
    EXPECT_EQ(CursorNameAt(session, session.ClientPoint(10, 10), "hand2"), "hand2");
    EXPECT_EQ(CursorNameAt(session, session.SauronCentre(), "left_ptr"), "left_ptr");
    EXPECT_EQ(CursorNameAt(session, session.ClientPoint(150, 60), "hand2"), "hand2");
}

TEST(Window, IsAFixedSizeClientOf168By76) {
    StreicherSession session;
    ExpectFixedSize(session, 168, 76);
}

TEST(Window, ScalesWithTheDisplaysDpi) {
    SessionOptions options;
    const DisplayResolution dpi(options.Resources, 192);
    StreicherSession session(options);
    ExpectFixedSize(session, 336, 152);
    EXPECT_EQ(IconSizes(session), TheProgramUnderTest().IconSizesAt(192));
    // The button has moved and grown with the rest: a click at its scaled centre launches.
    session.ClickSauron();
    const Image shot = session.WaitForChange(session.BeforeLaunch());
    EXPECT_TRUE(IsOneDisc(CompareForDisc(session.BeforeLaunch(), shot), LaunchArea(session.Primary())));
}

TEST(Window, OffersMoveAndCloseButNeitherMinimizeNorMaximize) {
    StreicherSession session;
    const auto motif = LongProperty(session.X(), session.MainWindow(), "_MOTIF_WM_HINTS");
    ASSERT_TRUE(motif && motif->size() >= 3) << "no _MOTIF_WM_HINTS";
    const long flags = (*motif)[0];
    ASSERT_TRUE(flags & MotifFunctionsFlag) << "the hints do not restrict the functions";
    const long functions = Effective((*motif)[1], 63);
    EXPECT_TRUE(functions & FunctionMove);
    EXPECT_TRUE(functions & FunctionClose);
    EXPECT_FALSE(functions & FunctionMinimize);
    EXPECT_FALSE(functions & FunctionMaximize);
    EXPECT_FALSE(functions & FunctionResize);
    if (flags & MotifDecorationsFlag) {
        const long decorations = Effective((*motif)[2], 127);
        EXPECT_FALSE(decorations & DecorationMinimize);
        EXPECT_FALSE(decorations & DecorationMaximize);
    }
}

TEST(Window, OffersItsIconAsAGoldenRingOnATransparentGroundAtEverySize) {
    StreicherSession session;
    EXPECT_EQ(IconSizes(session), TheProgramUnderTest().IconSizes);
}

TEST(Window, IsGreenAroundItsButton) {
    StreicherSession session;
    const Image client = Grab(session.X(), session.Client());
    for (const Point designed : {Point{2, 2}, Point{165, 2}, Point{2, 73}, Point{165, 73}, Point{30, 34}, Point{130, 34}}) {
        const Point at = session.ClientPoint(designed.X, designed.Y);
        EXPECT_EQ(client.At(at), 0x008000u) << "at client " << designed.X << ", " << designed.Y;
    }
}

TEST(Window, OpensCentredOnThePrimaryMonitor) {
    StreicherSession session;
    const Rect client = session.Client();
    const Rect primary = session.Primary();
    // No window manager runs here; only a frame the program draws itself shifts the client.
    EXPECT_NEAR((client.Left + client.Right) / 2, (primary.Left + primary.Right) / 2, 2);
    EXPECT_NEAR((client.Top + client.Bottom) / 2,
                (primary.Top + primary.Bottom) / 2 + TheProgramUnderTest().ClientBelowCentre, 2);
}
