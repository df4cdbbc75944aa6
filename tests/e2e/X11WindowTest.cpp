// The window of the native program on X11: the Xft.dpi resource it scales
// by, and the frame hints it has in place when it is mapped.
#include <gtest/gtest.h>

#include <X11/Xproto.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>

#include "harness/FrameHints.h"
#include "harness/Harness.h"

using namespace e2e;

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
