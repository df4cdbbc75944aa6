// Timers on Windows: SetTimer on a message-only window of the timer's own,
// whose WM_TIMER the message loop delivers like any other message.
#include "backends/win32/WindowsApi.h"

#include <memory>

#include "backends/win32/Handles.h"
#include "platform/Backend.h"
#include "platform/SysUtils.h"

namespace win32 {
namespace {

constexpr UINT_PTR TimerId = 1;
// The parent that makes a window message-only: no desktop, no input, only messages.
const HWND MessageOnly = HWND_MESSAGE;

LRESULT CALLBACK TimerWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == TimerId) {
        // The handler may stop this very timer, which destroys this window;
        // nothing here touches either after it has run.
        reinterpret_cast<platform::TTimer*>(GetWindowLongPtrW(window, GWLP_USERDATA))->Fire();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

const RegisteredClass& TimerWindowClass() {
    static const RegisteredClass registered{[] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = TimerWindowProcedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"StreicherTimer";
        return windowClass;
    }()};
    return registered;
}

class Win32Timer : public platform::PeriodicTimer {
public:
    explicit Win32Timer(UniqueWindow window) : window_(std::move(window)) {}
    ~Win32Timer() override { KillTimer(window_.get(), TimerId); }

private:
    UniqueWindow window_;
};

}  // namespace
}  // namespace win32

namespace platform::backend {

std::unique_ptr<PeriodicTimer> StartPeriodicTimer(std::chrono::milliseconds interval, TTimer& timer) {
    win32::UniqueWindow window(CreateWindowExW(0, win32::TimerWindowClass().Name(), L"", 0, 0, 0, 0, 0,
                                               win32::MessageOnly, nullptr, GetModuleHandleW(nullptr), nullptr));
    if (!window) {
        RaiseLastOSError();
    }
    SetWindowLongPtrW(window.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&timer));
    if (SetTimer(window.get(), win32::TimerId, static_cast<UINT>(interval.count()), nullptr) == 0) {
        return nullptr;
    }
    return std::make_unique<win32::Win32Timer>(std::move(window));
}

}  // namespace platform::backend
