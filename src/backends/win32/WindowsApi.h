// The Windows API as this backend includes it.
#pragma once

#include <windows.h>

namespace win32 {

// windows.h makes DEFAULT_CHARSET a macro, which would rewrite the platform's
// enumerator of that name; the backend keeps the value under its own name.
inline constexpr BYTE DefaultCharset = DEFAULT_CHARSET;

}  // namespace win32

#undef DEFAULT_CHARSET
