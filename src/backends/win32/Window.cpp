// The main window on Windows: a top-level window and a BUTTON control, both
// made from the form description and scaled from its PixelsPerInch to the
// monitor's, again whenever the window comes onto a monitor of another scale.
// Its window procedure is the table of which Windows message becomes which
// event of the form.
#include "backends/win32/Window.h"

#include <commctrl.h>
#include <windowsx.h>

#include <stdexcept>

#include "backends/win32/Utf16.h"
#include "platform/Application.h"
#include "platform/SysUtils.h"

namespace win32 {
namespace {

// The button's control identifier; the window has no other control.
constexpr int ButtonId = 1;
// The timer that hands a click on to the form once the thread is idle.
constexpr UINT_PTR ClickTimerId = 1;
// The button's one subclass, which keeps its hot look without mouse tracking.
constexpr UINT_PTR HotLookSubclassId = 1;

int DisplayPixelsPerInch() {
    ::HDC screen = ::GetDC(nullptr);
    if (screen == nullptr) {
        platform::RaiseLastOSError();
    }
    const int pixelsPerInch = GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    return pixelsPerInch;
}

// The DPI Windows gives the window, that of the monitor it is on; 0 before
// Windows 10 1607, which has no such call and gives every window the
// system's DPI.
int WindowPixelsPerInch(HWND window) {
    using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowCall>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    return getDpiForWindow == nullptr ? 0 : static_cast<int>(getDpiForWindow(window));
}

DWORD WindowStyle(const platform::TFormDescription& description) {
    DWORD style = WS_CAPTION | WS_CLIPCHILDREN;
    switch (description.BorderStyle) {
    case platform::TFormBorderStyle::bsSingle:
        // No WS_THICKFRAME: the frame cannot be dragged to another size.
        break;
    }
    if (description.BorderIcons.SystemMenu) {
        style |= WS_SYSMENU;
    }
    return style;
}

const wchar_t* CursorName(platform::TCursor cursor) {
    switch (cursor) {
    case platform::TCursor::crHandPoint:
        return IDC_HAND;
    case platform::TCursor::crDefault:
        return IDC_ARROW;
    }
    throw std::logic_error("unknown cursor");
}

BYTE CharacterSet(platform::TFontCharset charset) {
    switch (charset) {
    case platform::TFontCharset::DEFAULT_CHARSET:
        return DefaultCharset;
    }
    throw std::logic_error("unknown character set");
}

// The icon resource at the size Windows draws an icon of the metric given
// (SM_CXICON or SM_CXSMICON) at a DPI: the size at the system's DPI, scaled
// as Windows scales it. LoadImage takes the resource's image of that size.
UniqueIcon LoadIconResource(HINSTANCE instance, const std::wstring& name, int sizeMetric, int pixelsPerInch) {
    const int size = MulDiv(GetSystemMetrics(sizeMetric), pixelsPerInch, DisplayPixelsPerInch());
    auto* icon = static_cast<HICON>(LoadImageW(instance, name.c_str(), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    if (icon == nullptr) {
        platform::RaiseLastOSError();
    }
    return UniqueIcon(icon);
}

platform::TShiftState ShiftState(WPARAM keys) {
    return {
        .Shift = (keys & MK_SHIFT) != 0,
        // Windows leaves Alt out of the mouse message; the key state has it.
        .Alt = GetKeyState(VK_MENU) < 0,
        .Ctrl = (keys & MK_CONTROL) != 0,
        .Left = (keys & MK_LBUTTON) != 0,
        .Right = (keys & MK_RBUTTON) != 0,
        .Middle = (keys & MK_MBUTTON) != 0,
    };
}

// The themed button lights up under the pointer and asks to be told when
// the pointer leaves it. Wine learns that only by asking the X server for the
// pointer at every tick of a timer, which the button sets to a millisecond:
// a pointer resting on the button would wake the idle program a thousand
// times a second. So the button's tracking is cancelled as soon as it is
// asked for, the button is lit here, and the window puts it out when the
// pointer moves on the window beside it (Win32Window::PutOutButton).
LRESULT CALLBACK HotLookProcedure(HWND button, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    switch (message) {
    case WM_MOUSEMOVE: {
        const LRESULT result = DefSubclassProc(button, message, wParam, lParam);
        TRACKMOUSEEVENT tracking{.cbSize = sizeof tracking,
                                 .dwFlags = TME_CANCEL | TME_HOVER | TME_LEAVE,
                                 .hwndTrack = button,
                                 .dwHoverTime = 0};
        TrackMouseEvent(&tracking);
        if ((SendMessageW(button, BM_GETSTATE, 0, 0) & BST_HOT) == 0) {
            DefSubclassProc(button, WM_MOUSEHOVER, wParam, lParam);
        }
        return result;
    }
    case WM_NCDESTROY:
        RemoveWindowSubclass(button, HotLookProcedure, HotLookSubclassId);
        break;
    }
    return DefSubclassProc(button, message, wParam, lParam);
}

}  // namespace

Win32Window::Win32Window(const platform::TFormDescription& description, platform::FormEventSink& events)
    : description_(description), events_(events), instance_(GetModuleHandleW(nullptr)),
      pixelsPerInch_(DisplayPixelsPerInch()) {
    background_.reset(CreateSolidBrush(RGB(description.Color.Red, description.Color.Green, description.Color.Blue)));
    if (!background_) {
        platform::RaiseLastOSError();
    }
    if (!description.Icon.empty()) {
        const std::wstring iconName = Widen(description.Icon);
        icon_ = LoadIconResource(instance_, iconName, SM_CXICON, pixelsPerInch_);
        smallIcon_ = LoadIconResource(instance_, iconName, SM_CXSMICON, pixelsPerInch_);
    }
    HCURSOR cursor = LoadCursorW(nullptr, CursorName(description.Cursor));
    if (cursor == nullptr) {
        platform::RaiseLastOSError();
    }

    const std::wstring className = Widen(description.Name);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = instance_;
    windowClass.hIcon = icon_.get();
    windowClass.hIconSm = smallIcon_.get();
    // Only the client area takes this pointer; the button keeps its own.
    windowClass.hCursor = cursor;
    windowClass.hbrBackground = background_.get();
    windowClass.lpszClassName = className.c_str();
    class_ = std::make_unique<RegisteredClass>(windowClass);

    font_ = FontFor(pixelsPerInch_);

    const DWORD style = WindowStyle(description);
    RECT frame{0, 0, Scaled(description.ClientWidth), Scaled(description.ClientHeight)};
    if (!AdjustWindowRectEx(&frame, style, FALSE, 0)) {
        platform::RaiseLastOSError();
    }
    // The window proper takes its handle as it is created (WM_NCCREATE).
    HWND window = CreateWindowExW(0, class_->Name(), Widen(description.Caption).c_str(), style, CW_USEDEFAULT,
                                  CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                  nullptr, instance_, this);
    if (window == nullptr) {
        platform::RaiseLastOSError();
    }

    const auto& button = description.Button;
    button_ = CreateWindowExW(0, L"BUTTON", Widen(button.Caption).c_str(),
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, Scaled(button.Left),
                              Scaled(button.Top), Scaled(button.Width), Scaled(button.Height), window,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(ButtonId)), instance_, nullptr);
    if (button_ == nullptr) {
        platform::RaiseLastOSError();
    }
    SendMessageW(button_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    if (!SetWindowSubclass(button_, HotLookProcedure, HotLookSubclassId, 0)) {
        platform::RaiseLastOSError();
    }

    // Opened on a monitor whose scale is not the system's, it takes the monitor's.
    if (const int monitorPixelsPerInch = WindowPixelsPerInch(window);
        monitorPixelsPerInch != 0 && monitorPixelsPerInch != pixelsPerInch_) {
        ScaleTo(monitorPixelsPerInch);
        FitClient();
    }
}

Win32Window::~Win32Window() = default;

void Win32Window::DeliverClicks() {
    // Counted down before each launch, which may run a message loop of its
    // own (an error box) that delivers clicks too.
    while (pendingClicks_ > 0) {
        --pendingClicks_;
        events_.ButtonClicked();
    }
}

void Win32Window::PutOutButton() {
    if ((SendMessageW(button_, BM_GETSTATE, 0, 0) & BST_HOT) != 0) {
        SendMessageW(button_, WM_MOUSELEAVE, 0, 0);
    }
}

int Win32Window::Scaled(int size) const {
    return MulDiv(size, pixelsPerInch_, description_.PixelsPerInch);
}

UniqueFont Win32Window::FontFor(int pixelsPerInch) const {
    const auto& font = description_.Font;
    UniqueFont scaled(CreateFontW(MulDiv(font.Height, pixelsPerInch, description_.PixelsPerInch), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                  CharacterSet(font.Charset), OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                  DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, Widen(font.Name).c_str()));
    if (!scaled) {
        platform::RaiseLastOSError();
    }
    return scaled;
}

void Win32Window::ScaleTo(int pixelsPerInch) {
    UniqueFont font = FontFor(pixelsPerInch);
    pixelsPerInch_ = pixelsPerInch;
    // The button lets go of the old font before it is deleted.
    SendMessageW(button_, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
    font_ = std::move(font);
    const auto& button = description_.Button;
    if (!SetWindowPos(button_, nullptr, Scaled(button.Left), Scaled(button.Top), Scaled(button.Width),
                      Scaled(button.Height), SWP_NOZORDER | SWP_NOACTIVATE)) {
        platform::RaiseLastOSError();
    }
    if (!description_.Icon.empty()) {
        // The title bar and the taskbar draw the icons at the monitor's scale too.
        const std::wstring iconName = Widen(description_.Icon);
        SetWindowIcon(ICON_BIG, LoadIconResource(instance_, iconName, SM_CXICON, pixelsPerInch), windowIcon_);
        SetWindowIcon(ICON_SMALL, LoadIconResource(instance_, iconName, SM_CXSMICON, pixelsPerInch),
                      windowSmallIcon_);
    }
}

void Win32Window::SetWindowIcon(WPARAM which, UniqueIcon icon, UniqueIcon& held) {
    // The window lets go of the icon it held before that one is destroyed.
    SendMessageW(window_.get(), WM_SETICON, which, reinterpret_cast<LPARAM>(icon.get()));
    held = std::move(icon);
}

void Win32Window::FitClient() {
    RECT frame;
    RECT client;
    if (!GetWindowRect(window_.get(), &frame) || !GetClientRect(window_.get(), &client)) {
        platform::RaiseLastOSError();
    }
    const int width = Scaled(description_.ClientWidth) + (frame.right - frame.left) - client.right;
    const int height = Scaled(description_.ClientHeight) + (frame.bottom - frame.top) - client.bottom;
    if (!SetWindowPos(window_.get(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE)) {
        platform::RaiseLastOSError();
    }
}

void Win32Window::Show() {
    switch (description_.Position) {
    case platform::TPosition::poScreenCenter: {
        RECT frame;
        if (!GetWindowRect(window_.get(), &frame)) {
            platform::RaiseLastOSError();
        }
        const int width = frame.right - frame.left;
        const int height = frame.bottom - frame.top;
        if (!SetWindowPos(window_.get(), nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                          (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0,
                          SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE)) {
            platform::RaiseLastOSError();
        }
        break;
    }
    }
    ShowWindow(window_.get(), SW_SHOWNORMAL);
    if (!UpdateWindow(window_.get())) {
        platform::RaiseLastOSError();
    }
    SetFocus(button_);
}

void Win32Window::RunMessageLoop() {
    MSG message;
    for (;;) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == -1) {
            platform::RaiseLastOSError();
        }
        if (got == 0) {
            return;
        }
        // The dialog manager gives the button Space and Enter.
        if (Handle() == nullptr || !IsDialogMessageW(Handle(), &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

LRESULT CALLBACK Win32Window::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->window_.reset(window);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return self->Answer(message, wParam, lParam);
}

LRESULT Win32Window::Answer(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND window = window_.get();
    switch (message) {
    case WM_LBUTTONDOWN:
        events_.MouseDown(platform::TMouseButton::mbLeft, ShiftState(wParam), GET_X_LPARAM(lParam),
                          GET_Y_LPARAM(lParam));
        return 0;
    case WM_RBUTTONDOWN:
        events_.MouseDown(platform::TMouseButton::mbRight, ShiftState(wParam), GET_X_LPARAM(lParam),
                          GET_Y_LPARAM(lParam));
        return 0;
    case WM_MBUTTONDOWN:
        events_.MouseDown(platform::TMouseButton::mbMiddle, ShiftState(wParam), GET_X_LPARAM(lParam),
                          GET_Y_LPARAM(lParam));
        return 0;
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
        // The pointer has left the button for the client or the frame.
        PutOutButton();
        break;
    case WM_ACTIVATE:
        // Another window has been activated, mostly by a click on it, or an
        // error box has come up: the pointer has most likely left the button.
        if (LOWORD(wParam) == WA_INACTIVE) {
            PutOutButton();
        }
        break;
    case WM_COMMAND:
        if (LOWORD(wParam) == ButtonId && HIWORD(wParam) == BN_CLICKED) {
            // The button has just drawn its released look, which may reach
            // the screen only when the thread is next idle, as with Wine or a
            // compositor; drawn after the disc, it would cut a hole into it.
            // A timer message comes only once the queue is idle.
            ++pendingClicks_;
            if (SetTimer(window, ClickTimerId, USER_TIMER_MINIMUM, nullptr) == 0) {
                DeliverClicks();
            }
            return 0;
        }
        break;
    case WM_TIMER:
        if (wParam == ClickTimerId) {
            KillTimer(window, ClickTimerId);
            DeliverClicks();
            return 0;
        }
        break;
    case WM_DPICHANGED:
        // On a monitor of another scale: the window rescales and takes the
        // place Windows suggests, sized so that its client is exact.
        platform::Application.Dispatch([&] {
            ScaleTo(HIWORD(wParam));
            const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
            if (!SetWindowPos(window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                              suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE)) {
                platform::RaiseLastOSError();
            }
            FitClient();
        });
        return 0;
    case DM_GETDEFID:
        // Enter presses the button, as in a dialog whose default it is.
        return MAKELRESULT(ButtonId, DC_HASDEFID);
    case WM_SETFOCUS:
        // The button is the only control that takes the focus, so it holds it.
        SetFocus(button_);
        return 0;
    case WM_DESTROY:
        // The program has this one window: its end is the end of the loop.
        PostQuitMessage(0);
        return 0;
    case WM_NCDESTROY:
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        // Closing destroyed it; there is nothing left to destroy.
        window_.release();
        button_ = nullptr;
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace win32

namespace platform::backend {

std::unique_ptr<NativeWindow> CreateNativeWindow(const TFormDescription& description, FormEventSink& events) {
    return std::make_unique<win32::Win32Window>(description, events);
}

}  // namespace platform::backend
