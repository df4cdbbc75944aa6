// The program's error box on an X server, judged from outside: whatever text
// the program puts into it, the box lies on the primary monitor, wrapped to
// fit it, with every line and its button inside it, wherever the pointer is.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "backends/x11/connection/Display.h"
#include "backends/x11/window/MessageBox.h"
#include "backends/x11/launch/ScreenMode.h"
#include "harness/Eventually.h"
#include "harness/Harness.h"
#include "platform/SysUtils.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

constexpr ScreenSize BoxScreen{1024, 768};

// The program's display, opened once for the test process on a server of its own.
const XvfbServer& Server() {
    static const auto server = [] {
        auto started = std::make_unique<XvfbServer>(BoxScreen);
        setenv("DISPLAY", started->DisplayName().c_str(), 1);
        x11::OpenDisplay();
        return started;
    }();
    return *server;
}

// Every text a box of the program can show: the X errors and the generic
// sentence, the refused timer, the desktops where the disc cannot be shown,
// a mode that fails while it runs, with the longest of the reasons, and
// another program's words of any length: a word of 100,000 characters, as a
// service on the session bus may give for its reason, and as many words.
std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    for (std::uint32_t code = 0; code <= 17; ++code) {
        texts.push_back(platform::SysErrorMessageText(code));
    }
    texts.push_back("Nicht genügend Timer verfügbar");
    texts.push_back(x11::CannotShowText);
    const auto nothingAnswers = [](const x11::ReaderRow&) { return dbus::ServiceLook{}; };
    for (const bool reached : {false, true}) {
        const x11::ScreenFacts xwayland{
            .RootHidden = true, .Compositor = true, .Shape = true, .WaylandReached = reached, .WaylandGlobals = {}};
        texts.push_back(x11::ChooseScreenMode(xwayland, nothingAnswers).CannotShow);
    }
    texts.push_back(x11::ChooseScreenMode({.RootHidden = true,
                                           .Compositor = true,
                                           .Shape = true,
                                           .WaylandReached = true,
                                           .WaylandGlobals = {"wl_compositor", "wl_shm", "zwlr_layer_shell_v1"}},
                                          [](const x11::ReaderRow&) {
                                              return dbus::ServiceLook{
                                                  .Offered = false,
                                                  .OwnerAnswered = "org.freedesktop.DBus.Error.UnknownObject: "
                                                                   "No such object path '/org/kde/KWin/ScreenShot2'"};
                                          })
                        .CannotShow);
    for (const char* reason : {
             "X: Der Bildschirm unter der Scheibe lässt sich nicht lesen: BadMatch (invalid parameter attributes)",
             "Wayland: Der Compositor bietet die Pixel des Bildschirms nur als 2560x1440 im Format 875713089 an",
         }) {
        texts.push_back(std::string("Die Scheibe lässt sich nicht mehr zeigen: ") + reason);
    }
    texts.push_back("Die Scheibe lässt sich nicht mehr zeigen: KWin gibt kein Bild des Bildschirms heraus (" +
                    std::string(100000, 'W') + ").");
    std::string words;
    while (words.size() < 100000) {
        words += "Wörter ";
    }
    texts.push_back(words);
    return texts;
}

struct SeenBox {
    Rect Area;
    Image Pixels;
};

// Shows the box with the text, the pointer at `pointer`, and closes it as a
// window manager's close box does once it is up; what it looked like.
std::optional<SeenBox> ShowAndClose(const std::string& text, Point pointer) {
    const XConnection x(Server().DisplayName());
    MovePointer(x, pointer);
    x.Sync();
    std::optional<SeenBox> seen;
    std::thread watcher([&] {
        const XConnection looking(Server().DisplayName());
        std::vector<Window> boxes;
        if (!Eventually([&] { return !(boxes = ViewableWindowsNamed(looking, "streicher")).empty(); }, 5s)) {
            return;
        }
        // Painted once two shots a little apart are the same.
        const Rect area = ClientRect(looking, boxes.front());
        Image shot = Grab(looking, area);
        Eventually(
            [&] {
                std::this_thread::sleep_for(30ms);
                const Image previous = std::exchange(shot, Grab(looking, area));
                return shot == previous;
            },
            5s, 0ms);
        seen = SeenBox{area, shot};
        SendDeleteWindow(looking, boxes.front());
    });
    x11::RunMessageBox("streicher", text);
    watcher.join();
    return seen;
}

// Dark pixels: the text and the button's label, drawn in black on grey.
bool Dark(std::uint32_t pixel) {
    const std::uint32_t red = pixel >> 16 & 0xFF;
    const std::uint32_t green = pixel >> 8 & 0xFF;
    const std::uint32_t blue = pixel & 0xFF;
    return red + green + blue < 3 * 110;
}

// Whether any text lies within `band` pixels of the box's edge, where text
// that does not fit would be cut.
::testing::AssertionResult NothingAtTheEdges(const SeenBox& box, int band) {
    const Rect area = box.Pixels.Area;
    for (int y = area.Top; y < area.Bottom; ++y) {
        for (int x = area.Left; x < area.Right; ++x) {
            const bool atEdge =
                x < area.Left + band || x >= area.Right - band || y < area.Top + band || y >= area.Bottom - band;
            if (atEdge && Dark(box.Pixels.At({x, y}))) {
                return ::testing::AssertionFailure() << "text at the edge at " << x << "," << y;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

int DarkPixels(const SeenBox& box) {
    int count = 0;
    for (const std::uint32_t pixel : box.Pixels.Pixels) {
        count += Dark(pixel) ? 1 : 0;
    }
    return count;
}

class BoxText : public ::testing::TestWithParam<std::size_t> {};

}  // namespace

TEST_P(BoxText, FitsTheScreenWrappedWithItsButtonWhereverThePointerIs) {
    const std::string text = BoxTexts().at(GetParam());
    const Rect screen{0, 0, BoxScreen.Width, BoxScreen.Height};
    for (const Point pointer : {Point{512, 384}, Point{0, 0}, Point{BoxScreen.Width - 1, BoxScreen.Height - 1}}) {
        const auto box = ShowAndClose(text, pointer);
        ASSERT_TRUE(box) << "no box came up for: " << text;
        EXPECT_TRUE(screen.Contains(box->Area)) << box->Area << " for the pointer at " << pointer.X << ","
                                                << pointer.Y << ": " << text;
        EXPECT_TRUE(NothingAtTheEdges(*box, 4)) << text;
        EXPECT_GT(DarkPixels(*box), 0) << "the box shows no text";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryText, BoxText, ::testing::Range<std::size_t>(0, BoxTexts().size()));

// With two monitors the box stays on the primary one, even when the pointer
// is on the other.
TEST(MessageBox, StaysOnThePrimaryMonitor) {
    const XConnection x(Server().DisplayName());
    ChildOptions onServer;
    onServer.Set = {"DISPLAY=" + Server().DisplayName()};
    RunCommand({"xrandr", "--setmonitor", "*Left", "512/130x768/190+0+0", "none"}, onServer);
    RunCommand({"xrandr", "--setmonitor", "Right", "512/130x768/190+512+0", "none"}, onServer);
    const Rect left{0, 0, 512, 768};
    for (const Point pointer : {Point{900, 700}, Point{500, 760}}) {
        const auto box = ShowAndClose(BoxTexts().back(), pointer);
        ASSERT_TRUE(box);
        EXPECT_TRUE(left.Contains(box->Area)) << box->Area << " for the pointer at " << pointer.X << "," << pointer.Y;
        EXPECT_TRUE(NothingAtTheEdges(*box, 4));
    }
    RunCommand({"xrandr", "--delmonitor", "Left"}, onServer);
    RunCommand({"xrandr", "--delmonitor", "Right"}, onServer);
}
