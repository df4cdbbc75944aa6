// The Win32 backend: the platform layer on the Windows API itself. The
// application is made DPI aware before any window exists, the main window
// and its button are real Win32 windows, the timers are SetTimer's, and the
// message loop dispatches every message, the button's keyboard handling
// going through the dialog manager. Each message that means an event of the
// form calls the form's slot, which runs one handler of the core.
#include "backends/win32/WindowsApi.h"

#include <cstdio>
#include <exception>
#include <string>

#include "backends/win32/Utf16.h"
#include "backends/win32/Window.h"
#include "platform/Backend.h"
#include "platform/SysUtils.h"

namespace platform::backend {

void InitializeApplication() {
    // Sizes are then the display's own pixels, and the window scales its
    // stored 96-dpi sizes itself.
    if (!SetProcessDPIAware()) {
        RaiseLastOSError();
    }
}

std::string ApplicationTitle() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            RaiseLastOSError();
        }
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    std::wstring name = path.substr(path.find_last_of(L"\\/") + 1);
    if (const auto dot = name.find_last_of(L'.'); dot != std::wstring::npos) {
        name.resize(dot);
    }
    return win32::Narrow(name);
}

void RunMessageLoop(NativeWindow& mainWindow) {
    auto& window = static_cast<win32::Win32Window&>(mainWindow);
    window.Show();
    MSG message;
    for (;;) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == -1) {
            RaiseLastOSError();
        }
        if (got == 0) {
            return;
        }
        // The dialog manager gives the button Space and Enter.
        if (window.Handle() == nullptr || !IsDialogMessageW(window.Handle(), &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

void ShowErrorBox(std::string_view title, std::string_view message) noexcept {
    bool shown = false;
    try {
        shown = MessageBoxW(GetActiveWindow(), win32::Widen(message).c_str(), win32::Widen(title).c_str(),
                            MB_OK | MB_ICONERROR) != 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
    }
    if (!shown) {
        std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(title.size()), title.data(),
                     static_cast<int>(message.size()), message.data());
    }
}

std::unique_ptr<NativeWindow> CreateNativeWindow(const TFormDescription& description, FormEventSink& events) {
    return std::make_unique<win32::Win32Window>(description, events);
}

}  // namespace platform::backend
