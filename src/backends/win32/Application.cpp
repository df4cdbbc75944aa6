// The Win32 backend: the platform layer on the Windows API itself. The main
// window and its button are real Win32 windows (Window.cpp, with the message
// loop), the timers are SetTimer's. Each message that means an event of the
// form calls the form's slot, which runs one handler of the core.
#include "backends/win32/WindowsApi.h"

#include <cstdio>
#include <exception>
#include <string>

#include "backends/win32/Utf16.h"
#include "platform/Backend.h"
#include "platform/SysUtils.h"

namespace platform::backend {

// The manifest makes the process aware of each monitor's DPI before any code
// runs, so sizes are the display's own pixels and the window scales its
// stored 96-dpi sizes itself; nothing is left to set up here.
void InitializeApplication() {}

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

}  // namespace platform::backend
