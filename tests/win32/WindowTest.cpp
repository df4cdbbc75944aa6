// The main window built from the stored form, and the table of which Windows
// message becomes which event of the form.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "MessagePump.h"
#include "backends/win32/Window.h"
#include "core/StreicherForm.h"

#include <commctrl.h>

namespace {

using namespace std::chrono_literals;
using platform::TMouseButton;
using platform::TShiftState;

struct Press {
    TMouseButton Button;
    TShiftState Shift;
    int X, Y;
};

// The width of an icon's colour image, 0 for no icon.
int IconWidth(ULONG_PTR handle) {
    ICONINFO info{};
    if (handle == 0 || !GetIconInfo(reinterpret_cast<HICON>(handle), &info)) {
        return 0;
    }
    BITMAP colour{};
    const int read = GetObjectW(info.hbmColor, sizeof colour, &colour);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return read != 0 ? colour.bmWidth : 0;
}

class RecordingSink : public platform::FormEventSink {
public:
    int Clicks = 0;
    std::vector<Press> Presses;

    void ButtonClicked() override { ++Clicks; }
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override {
        Presses.push_back({button, shift, x, y});
    }
};

class Win32WindowTest : public ::testing::Test {
protected:
    static int SystemPixelsPerInch() {
        HDC screen = GetDC(nullptr);
        const int pixelsPerInch = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
        return pixelsPerInch;
    }
    static int Scaled(int size) { return MulDiv(size, SystemPixelsPerInch(), 96); }
    HWND Button() const { return FindWindowExW(window_.Handle(), nullptr, L"Button", nullptr); }

    RecordingSink sink_;
    win32::Win32Window window_{TSTREICHER.Window, sink_};
};

TEST_F(Win32WindowTest, IsBuiltAsTheFormDescribesIt) {
    HWND window = window_.Handle();
    RECT client;
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, Scaled(168));
    EXPECT_EQ(client.bottom, Scaled(76));

    wchar_t caption[32] = {};
    GetWindowTextW(window, caption, 32);
    EXPECT_STREQ(caption, L"Streicher");

    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU), DWORD{WS_CAPTION | WS_SYSMENU});
    EXPECT_EQ(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0u);

    EXPECT_EQ(reinterpret_cast<HCURSOR>(GetClassLongPtrW(window, GCLP_HCURSOR)), LoadCursorW(nullptr, IDC_HAND));
    // Both icons, each at the size Windows draws it, taken from the icon's own images.
    EXPECT_EQ(IconWidth(GetClassLongPtrW(window, GCLP_HICON)), GetSystemMetrics(SM_CXICON));
    EXPECT_EQ(IconWidth(GetClassLongPtrW(window, GCLP_HICONSM)), GetSystemMetrics(SM_CXSMICON));
    LOGBRUSH background{};
    ASSERT_NE(GetObjectW(reinterpret_cast<HBRUSH>(GetClassLongPtrW(window, GCLP_HBRBACKGROUND)), sizeof background,
                         &background),
              0);
    EXPECT_EQ(background.lbColor, RGB(0, 128, 0));

    HWND button = Button();
    ASSERT_NE(button, nullptr);
    wchar_t text[16] = {};
    GetWindowTextW(button, text, 16);
    EXPECT_STREQ(text, L"Sauron");
    const auto buttonStyle = static_cast<DWORD>(GetWindowLongPtrW(button, GWL_STYLE));
    EXPECT_EQ(buttonStyle & BS_TYPEMASK, DWORD{BS_PUSHBUTTON});
    EXPECT_NE(buttonStyle & WS_TABSTOP, 0u);
    RECT place;
    GetWindowRect(button, &place);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
    EXPECT_EQ(place.left, Scaled(48));
    EXPECT_EQ(place.top, Scaled(24));
    EXPECT_EQ(place.right - place.left, Scaled(60));
    EXPECT_EQ(place.bottom - place.top, Scaled(20));
}

TEST_F(Win32WindowTest, EveryMouseButtonOnTheClientIsAPressWithItsKeys) {
    HWND window = window_.Handle();
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(5, 6));
    SendMessageW(window, WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL, MAKELPARAM(160, 70));
    SendMessageW(window, WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(0, 0));
    ASSERT_EQ(sink_.Presses.size(), 3u);
    EXPECT_EQ(sink_.Presses[0].Button, TMouseButton::mbLeft);
    EXPECT_EQ(sink_.Presses[0].Shift, (TShiftState{.Shift = true, .Left = true}));
    EXPECT_EQ(sink_.Presses[0].X, 5);
    EXPECT_EQ(sink_.Presses[0].Y, 6);
    EXPECT_EQ(sink_.Presses[1].Button, TMouseButton::mbRight);
    EXPECT_EQ(sink_.Presses[1].Shift, (TShiftState{.Ctrl = true, .Right = true}));
    EXPECT_EQ(sink_.Presses[2].Button, TMouseButton::mbMiddle);
    EXPECT_EQ(sink_.Clicks, 0);
}

TEST_F(Win32WindowTest, TheButtonsClicksArriveOnceTheQueueIsIdleAndNoneIsLost) {
    SendMessageW(Button(), BM_CLICK, 0, 0);
    SendMessageW(Button(), BM_CLICK, 0, 0);
    EXPECT_EQ(sink_.Clicks, 0);
    RunMessagesFor(100ms);
    EXPECT_EQ(sink_.Clicks, 2);
    EXPECT_TRUE(sink_.Presses.empty());
}

TEST_F(Win32WindowTest, EnterOnTheFocusedButtonClicksIt) {
    SetFocus(Button());
    PostMessageW(Button(), WM_KEYDOWN, VK_RETURN, 1);
    RunMessagesFor(100ms, window_.Handle());
    EXPECT_EQ(sink_.Clicks, 1);
}

// The button lights up as the pointer moves onto it and goes out as the
// pointer moves on beside it, onto the frame, or to another window, which
// takes the activation. No mouse tracking is left running meanwhile: Wine
// polls the pointer for it.
TEST_F(Win32WindowTest, TheButtonIsLitWhileThePointerIsOnItWithoutTrackingThePointer) {
    HWND window = window_.Handle();
    ShowWindow(window, SW_SHOWNORMAL);
    // The button asks for tracking only with the pointer really on it.
    RECT place;
    ASSERT_TRUE(GetWindowRect(Button(), &place));
    ASSERT_TRUE(SetCursorPos((place.left + place.right) / 2, (place.top + place.bottom) / 2));
    const auto lit = [&] { return (SendMessageW(Button(), BM_GETSTATE, 0, 0) & BST_HOT) != 0; };
    struct Away {
        const char* Name;
        UINT Message;
        WPARAM WParam;
    };
    for (const Away away : {Away{"client", WM_MOUSEMOVE, 0}, Away{"frame", WM_NCMOUSEMOVE, HTCAPTION},
                            Away{"another window", WM_ACTIVATE, WA_INACTIVE}}) {
        SCOPED_TRACE(away.Name);
        SendMessageW(Button(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
        EXPECT_TRUE(lit());
        TRACKMOUSEEVENT tracking{.cbSize = sizeof tracking, .dwFlags = TME_QUERY, .hwndTrack = nullptr, .dwHoverTime = 0};
        ASSERT_TRUE(TrackMouseEvent(&tracking));
        EXPECT_EQ(tracking.dwFlags & (TME_HOVER | TME_LEAVE), 0u);
        SendMessageW(window, away.Message, away.WParam, MAKELPARAM(2, 2));
        EXPECT_FALSE(lit());
    }
}

// What the window is on a monitor of each scale: its client, the button's
// place and size in it, and the font's height, from the stored 96-dpi form.
struct MonitorScale {
    int PixelsPerInch;
    SIZE Client;
    RECT Button;  // left, top, right, bottom in the client
    LONG FontHeight;
    SIZE Icons;  // the small and the big icon's width
};

void PrintTo(const MonitorScale& scale, std::ostream* out) {
    *out << scale.PixelsPerInch << " dpi";
}

class Win32WindowOnAnotherMonitor : public Win32WindowTest, public ::testing::WithParamInterface<MonitorScale> {};

TEST_P(Win32WindowOnAnotherMonitor, RescalesItselfAndTakesThePlaceWindowsSuggests) {
    const MonitorScale& scale = GetParam();
    HWND window = window_.Handle();
    RECT frame;
    ASSERT_TRUE(GetWindowRect(window, &frame));
    // As Windows suggests by default: the whole window scaled, here placed
    // elsewhere; its frame does not grow with it, so the client would be off.
    const int from = SystemPixelsPerInch();
    RECT suggested{37, 41, 37 + MulDiv(frame.right - frame.left, scale.PixelsPerInch, from),
                   41 + MulDiv(frame.bottom - frame.top, scale.PixelsPerInch, from)};
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(scale.PixelsPerInch, scale.PixelsPerInch),
                 reinterpret_cast<LPARAM>(&suggested));

    ASSERT_TRUE(GetWindowRect(window, &frame));
    EXPECT_EQ(frame.left, 37);
    EXPECT_EQ(frame.top, 41);
    RECT client;
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, scale.Client.cx);
    EXPECT_EQ(client.bottom, scale.Client.cy);
    RECT place;
    ASSERT_TRUE(GetWindowRect(Button(), &place));
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
    EXPECT_EQ(place.left, scale.Button.left);
    EXPECT_EQ(place.top, scale.Button.top);
    EXPECT_EQ(place.right, scale.Button.right);
    EXPECT_EQ(place.bottom, scale.Button.bottom);
    LOGFONTW font{};
    ASSERT_NE(GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Button(), WM_GETFONT, 0, 0)), sizeof font, &font), 0);
    EXPECT_EQ(font.lfHeight, scale.FontHeight);
    EXPECT_EQ(IconWidth(static_cast<ULONG_PTR>(SendMessageW(window, WM_GETICON, ICON_SMALL, 0))), scale.Icons.cx);
    EXPECT_EQ(IconWidth(static_cast<ULONG_PTR>(SendMessageW(window, WM_GETICON, ICON_BIG, 0))), scale.Icons.cy);
}

INSTANTIATE_TEST_SUITE_P(Scales, Win32WindowOnAnotherMonitor,
                         ::testing::Values(MonitorScale{120, {210, 95}, {60, 30, 135, 55}, -16, {20, 40}},
                                           MonitorScale{144, {252, 114}, {72, 36, 162, 66}, -20, {24, 48}},
                                           MonitorScale{192, {336, 152}, {96, 48, 216, 88}, -26, {32, 64}},
                                           MonitorScale{96, {168, 76}, {48, 24, 108, 44}, -13, {16, 32}}),
                         [](const auto& scale) { return std::to_string(scale.param.PixelsPerInch) + "Dpi"; });

}  // namespace
