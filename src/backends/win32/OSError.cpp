// The OS error on Windows: the thread's last error code, and the system's own
// text for it in the user's language.
#include "backends/win32/WindowsApi.h"

#include <memory>
#include <string>

#include "backends/win32/Utf16.h"
#include "platform/Backend.h"

namespace {

struct LocalFreeDeleter {
    void operator()(wchar_t* text) const { LocalFree(text); }
};

}  // namespace

namespace platform::backend {

std::uint32_t GetLastOSError() {
    return ::GetLastError();
}

std::string SystemErrorText(std::uint32_t code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
        0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // A code the system has no text for gets none, as on Windows' own
    // error dialogs; the code itself is still in the message.
    if (length == 0) {
        return {};
    }
    const std::unique_ptr<wchar_t, LocalFreeDeleter> owned(buffer);
    std::wstring text(buffer, length);
    // The system ends its texts with a line break, which the message does not want.
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) {
        text.pop_back();
    }
    return win32::Narrow(text);
}

}  // namespace platform::backend
