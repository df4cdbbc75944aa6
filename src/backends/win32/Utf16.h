#pragma once

#include <string>
#include <string_view>

namespace win32 {

// The program's text is UTF-8; the wide Windows API takes and gives UTF-16.
std::wstring Widen(std::string_view text);
std::string Narrow(std::wstring_view text);

}  // namespace win32
