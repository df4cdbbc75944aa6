// The window as the desktop sees it: its name, size, hints, colour and place.
#include <gtest/gtest.h>

#include <X11/Xutil.h>
#include <X11/Xproto.h>
#include <X11/extensions/Xfixes.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "harness/Harness.h"

using namespace e2e;

namespace {

constexpr long MotifFunctionsFlag = 1, MotifDecorationsFlag = 2;
constexpr long MotifAll = 1;
constexpr long FunctionResize = 2, FunctionMove = 4, FunctionMinimize = 8, FunctionMaximize = 16, FunctionClose = 32;
constexpr long DecorationMinimize = 32, DecorationMaximize = 64;

// Motif lists what is removed when its "all" bit is set, what is there otherwise.
long Effective(long bits, long everything) {
    return (bits & MotifAll) ? (everything & ~bits) : bits;
}

void ExpectFixedSize(const StreicherSession& session, int width, int height) {
    const Rect client = session.Client();
    EXPECT_EQ(client.Width(), width);
    EXPECT_EQ(client.Height(), height);
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_NE(XGetWMNormalHints(session.X().Get(), session.MainWindow(), &hints, &supplied), 0) << "no WM_NORMAL_HINTS";
    ASSERT_TRUE((hints.flags & PMinSize) && (hints.flags & PMaxSize)) << "flags " << hints.flags;
    EXPECT_EQ(hints.min_width, width);
    EXPECT_EQ(hints.min_height, height);
    EXPECT_EQ(hints.max_width, width);
    EXPECT_EQ(hints.max_height, height);
}

// The name the cursor theme gave the pointer's shape, once the program has
// answered the pointer's move to the given place (or the last one seen).
std::string CursorNameAt(const StreicherSession& session, Point at, const std::string& expected) {
    MovePointer(session.X(), at);
    std::string name;
    for (int attempt = 0; attempt < 100 && name != expected; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        XFixesCursorImage* cursor = XFixesGetCursorImage(session.X().Get());
        if (cursor != nullptr) {
            name = cursor->name != nullptr ? cursor->name : "";
            XFree(cursor);
        }
    }
    return name;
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

namespace {

struct DpiSetting {
    const char* Name;
    const char* Dpi;
    ScreenSize Client;
};

void PrintTo(const DpiSetting& setting, std::ostream* out) {
    *out << setting.Name;
}

class DisplayDpi : public ::testing::TestWithParam<DpiSetting> {};

}  // namespace

// On the 640 x 480 screen: a sane resolution scales the window, rounded to
// the pixel and no larger than the monitor; anything else leaves it at 96 dpi.
TEST_P(DisplayDpi, ScalesTheWindowOnlyWhenSaneAndNoLargerThanTheMonitor) {
    SessionOptions options;
    options.Resources = {std::string("Xft.dpi: ") + GetParam().Dpi};
    StreicherSession session(options);
    ExpectFixedSize(session, GetParam().Client.Width, GetParam().Client.Height);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, DisplayDpi,
    ::testing::Values(DpiSetting{"Double", "192", {336, 152}}, DpiSetting{"Rounded", "113", {198, 89}},
                      DpiSetting{"AsWideAsTheScreen", "900", {640, 290}}, DpiSetting{"Zero", "0", {168, 76}},
                      DpiSetting{"Negative", "-96", {168, 76}}, DpiSetting{"One", "1", {168, 76}},
                      DpiSetting{"Huge", "40000", {168, 76}}, DpiSetting{"Infinite", "inf", {168, 76}}),
    [](const ::testing::TestParamInfo<DpiSetting>& info) { return std::string(info.param.Name); });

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
    std::set<long> sizes;
    for (const IconImage& image : WindowIcon(session.X(), session.MainWindow())) {
        EXPECT_TRUE(IsAGoldenRing(image));
        sizes.insert(image.Width);
    }
    EXPECT_EQ(sizes, (std::set<long>{16, 24, 32, 48, 64}));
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
    // No window manager runs here, so no frame shifts the client.
    EXPECT_NEAR((client.Left + client.Right) / 2, (primary.Left + primary.Right) / 2, 2);
    EXPECT_NEAR((client.Top + client.Bottom) / 2, (primary.Top + primary.Bottom) / 2, 2);
}

// The window manager frames a window as its hints are when it is mapped: the
// program's own are there before the map request, and it never holds the
// server to put them there.
TEST(Window, IsMappedWithItsFrameHintsInPlaceAndNoServerGrab) {
    XvfbServer server(ScreenSize{640, 480});
    const XConnection x(server.DisplayName());
    const RequestLog log(server.DisplayName(), {X_GrabServer, X_MapWindow, X_ChangeProperty});
    ChildOptions onServer;
    onServer.Set = {"DISPLAY=" + server.DisplayName()};
    ChildProcess program(ProgramCommand(), onServer);
    const Window window = WaitForWindow(x, "Streicher", std::chrono::seconds(10));
    const auto fromProgram = [&](const LoggedRequest& request) { return IsOwnedBy(window, request.ClientBase); };
    ASSERT_TRUE(log.WaitFor(
        [&](const LoggedRequest& request) {
            return fromProgram(request) && request.Opcode == X_MapWindow && request.Field(4) == window;
        },
        std::chrono::seconds(5)));

    const Atom motifHints = x.Intern("_MOTIF_WM_HINTS");
    std::optional<long> functionsAtTheMap;
    for (const LoggedRequest& request : log.Requests()) {
        if (!fromProgram(request)) {
            continue;
        }
        EXPECT_NE(request.Opcode, X_GrabServer) << "the program grabbed the server";
        if (request.Opcode == X_ChangeProperty && request.Field(4) == window && request.Field(8) == motifHints) {
            // After the request's 24 bytes: flags, functions, decorations, ...
            functionsAtTheMap = Effective(request.Field(28), 63);
        }
        if (request.Opcode == X_MapWindow && request.Field(4) == window) {
            break;
        }
    }
    ASSERT_TRUE(functionsAtTheMap) << "mapped before any Motif hints";
    EXPECT_FALSE(*functionsAtTheMap & FunctionMinimize) << "FLTK's own hints were the ones at the map";
    EXPECT_TRUE(*functionsAtTheMap & FunctionClose);
}
