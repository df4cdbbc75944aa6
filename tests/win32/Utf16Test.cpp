/*
 * Checks the conversion between UTF-8 and UTF-16 in both directions, empty text included.
 */
#include <gtest/gtest.h>

#include "backends/win32/Utf16.h"
#include "platform/SysUtils.h"

namespace {

TEST(Utf16, GermanTextGoesThereAndBack) {
    const std::string text = "Nicht genügend Timer verfügbar";
    const std::wstring wide = win32::Widen(text);
    EXPECT_EQ(wide, L"Nicht gen\u00FCgend Timer verf\u00FCgbar");
    EXPECT_EQ(win32::Narrow(wide), text);
    EXPECT_EQ(win32::Widen(""), L"");
    EXPECT_EQ(win32::Narrow(L""), "");
}

TEST(Utf16, BrokenUtf8IsTheOsError) {
    // The byte C3 opens a two-byte sequence, but the text ends before its second byte.
    EXPECT_THROW(win32::Widen("caf\xC3"), platform::EOSError);
}

}  // namespace
