// The Windows program under Wine, on an Xvfb of its own: Wine draws the
// screen's device context onto the X root window, so the same real input and
// the same pixel checks judge it as the native program. The build names the
// executable and the Wine prefix.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "harness/Harness.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

// One program under Wine. Wine's server outlives the program by a few
// seconds; it is stopped with the session, so that the next one starts with
// a server and a desktop of its own display.
class WineRun : public ::testing::Test {
protected:
    void Start(SessionOptions options = {}) {
        options.Program = WineCommand(STREICHER_WINE_PREFIX, STREICHER_WINE_EXE);
        // Wine sets up its desktop first, which takes a while.
        options.StartTimeout = 60s;
        session_ = std::make_unique<StreicherSession>(options);
    }

    // The display's setting in Wine's registry, which the program reads as
    // it starts; the prefix goes back to 96 dpi after the test.
    void SetPixelsPerInch(int pixelsPerInch) {
        RunCommand({"wine", "reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                    "/d", std::to_string(pixelsPerInch), "/f"},
                   WineEnvironment(STREICHER_WINE_PREFIX));
        // That server's desktop has no display; the program needs one of its own.
        StopWineServer(STREICHER_WINE_PREFIX);
        scaled_ = pixelsPerInch != 96;
    }

    void TearDown() override {
        session_.reset();
        StopWineServer(STREICHER_WINE_PREFIX);
        if (scaled_) {
            SetPixelsPerInch(96);
        }
    }

    StreicherSession& Session() { return *session_; }

private:
    std::unique_ptr<StreicherSession> session_;
    bool scaled_ = false;
};

// The sizes of the icon images Wine hands the desktop for the window, each
// checked to be the program's ring.
std::set<long> IconSizes(const StreicherSession& session) {
    std::set<long> sizes;
    for (const IconImage& image : WindowIcon(session.X(), session.MainWindow())) {
        EXPECT_TRUE(IsAGoldenRing(image));
        sizes.insert(image.Width);
    }
    return sizes;
}

}  // namespace

TEST_F(WineRun, ShowsTheGreenWindowOf168By76CentredOnTheScreen) {
    Start();
    const Rect client = Session().Client();
    EXPECT_EQ(client.Width(), 168);
    EXPECT_EQ(client.Height(), 76);
    const Image shot = Session().Grab();
    EXPECT_EQ(shot.At(Session().ClientPoint(3, 3)), 0x008000u);
    EXPECT_EQ(shot.At(Session().ClientPoint(164, 72)), 0x008000u);
    // Centred with its frame, which only a window manager would draw here.
    EXPECT_NEAR((client.Left + client.Right) / 2, 320, 1);
}

TEST_F(WineRun, OffersTheDesktopItsSmallAndItsLargeIcon) {
    Start();
    EXPECT_EQ(IconSizes(Session()), (std::set<long>{16, 32}));
}

TEST_F(WineRun, LaunchStopsAndCloseDrawEraseShowAndLeaveTheDisc) {
    Start();
    const Image first = Session().LaunchMovingDisc();
    const DiscView launched = CompareForDisc(Session().BeforeLaunch(), first);
    EXPECT_TRUE(IsOneDisc(launched, LaunchArea(Session().Primary())));
    const DiscView running = CompareForDisc(Session().BeforeLaunch(), Session().Grab());
    EXPECT_TRUE(IsOneDisc(running, TickArea(Session().Primary())) || running.Blank());

    Session().PressClient();
    ASSERT_TRUE(Session().WaitForScreen(Session().BeforeLaunch())) << "the stop did not restore the screen";

    Session().PressClient();
    const Image shown = Session().WaitForChange(Session().BeforeLaunch());
    const DiscView still = CompareForDisc(Session().BeforeLaunch(), shown);
    ASSERT_TRUE(IsOneDisc(still, TickArea(Session().Primary())));
    EXPECT_FALSE(Session().WaitForScreen(Session().BeforeLaunch(), 300ms)) << "the shown disc went away by itself";
    EXPECT_EQ(Session().Grab(), shown) << "the shown disc moves";

    Session().PressClient();
    EXPECT_TRUE(Session().WaitForScreen(Session().BeforeLaunch())) << "the third stop did not erase the disc";
    Session().PressClient();
    ASSERT_TRUE(Session().WaitForScreen(shown)) << "the fourth stop did not show the disc where it stood";

    // Once the window is gone its place shows the root again; the disc stays
    // wherever it lay outside the window.
    const Rect client = Session().Client();
    Image expected = shown;
    for (int y = client.Top; y < client.Bottom; ++y) {
        for (int x = client.Left; x < client.Right; ++x) {
            const auto index = static_cast<std::size_t>(y * expected.Area.Width() + x);
            expected.Pixels[index] = Session().PatternOnly().Pixels[index];
        }
    }
    const ExitStatus status = Session().Close();
    EXPECT_TRUE(ExitedWith(0, status));
    EXPECT_TRUE(Session().WaitForScreen(expected)) << "the disc did not stay after the program ended";
}

TEST_F(WineRun, ScalesItsSizesFrom96DpiToTheDisplaysSetting) {
    SetPixelsPerInch(144);
    Start();
    const Rect client = Session().Client();
    EXPECT_EQ(client.Width(), 252);
    EXPECT_EQ(client.Height(), 114);
    // The icons too: the small and the large one at the sizes of this setting.
    EXPECT_EQ(IconSizes(Session()), (std::set<long>{24, 48}));
    // The button has moved and grown with the rest: a click at its scaled centre launches.
    Session().ClickSauron();
    const Image shot = Session().WaitForChange(Session().BeforeLaunch());
    EXPECT_TRUE(IsOneDisc(CompareForDisc(Session().BeforeLaunch(), shot), LaunchArea(Session().Primary())));
}

// On a screen hardly larger than the window, every launch falls on it.
TEST_F(WineRun, TheDiscInvertsTheProgramsOwnWindowAndTheStopRestoresIt) {
    SessionOptions options;
    options.Screen = {240, 160};
    Start(options);
    const Rect client = Session().Client();
    Session().ClickSauron();
    const Image shot = Session().WaitForChange(Session().BeforeLaunch());
    ASSERT_TRUE(IsOneDisc(CompareForDisc(Session().BeforeLaunch(), shot), LaunchArea(Session().Primary())));
    int invertedOnWindow = 0;
    for (int y = client.Top; y < client.Bottom; ++y) {
        for (int x = client.Left; x < client.Right; ++x) {
            invertedOnWindow += shot.At({x, y}) == (Session().BeforeLaunch().At({x, y}) ^ 0xFFFFFFu);
        }
    }
    EXPECT_GT(invertedOnWindow, 0) << "the disc left the window alone";

    Session().PressClient();
    EXPECT_TRUE(Session().WaitForScreen(Session().BeforeLaunch())) << "the stop did not restore the window";
}

class WineKeyboard : public WineRun, public ::testing::WithParamInterface<KeySym> {};

TEST_P(WineKeyboard, TheFocusedButtonLaunchesOnTheKey) {
    Start();
    Session().TapKey(GetParam());
    const Image shot = Session().WaitForChange(Session().BeforeLaunch());
    EXPECT_TRUE(IsOneDisc(CompareForDisc(Session().BeforeLaunch(), shot), LaunchArea(Session().Primary())));
}

INSTANTIATE_TEST_SUITE_P(Keys, WineKeyboard, ::testing::Values(XK_space, XK_Return),
                         [](const auto& key) { return key.param == XK_space ? "Space" : "Enter"; });
