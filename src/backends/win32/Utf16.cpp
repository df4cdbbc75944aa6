/*
 * Converts between UTF-8 and UTF-16 in two passes: the first asks Windows for the length, the
 * second fills a string of that size.
 */
#include "backends/win32/Utf16.h"

#include "backends/win32/WindowsApi.h"

#include "platform/SysUtils.h"

namespace win32 {

std::wstring Widen(std::string_view text) {
    // Windows rejects a length of 0 as an error, so empty text is answered beforehand.
    if (text.empty()) {
        return {};
    }
    const int length = static_cast<int>(text.size());
    // Malformed UTF-8 fails here instead of being replaced. The length is passed explicitly, so no
    // terminator is needed or counted: the two bytes of "ü" give 1.
    const int wideLength = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (wideLength == 0) {
        platform::RaiseLastOSError();
    }
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, wide.data(), wideLength) == 0) {
        platform::RaiseLastOSError();
    }
    return wide;
}

std::string Narrow(std::wstring_view text) {
    if (text.empty()) {
        return {};
    }
    const int length = static_cast<int>(text.size());
    const int narrowLength = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (narrowLength == 0) {
        platform::RaiseLastOSError();
    }
    std::string narrow(static_cast<std::size_t>(narrowLength), '\0');
    if (WideCharToMultiByte(CP_UTF8, 0, text.data(), length, narrow.data(), narrowLength, nullptr, nullptr) == 0) {
        platform::RaiseLastOSError();
    }
    return narrow;
}

}  // namespace win32
