/*
 * Checks the life of the screen's device context, from GetDC through tool selection to ReleaseDC,
 * which returns 1 on success and 0 with an error code on refusal.
 */
#include <gtest/gtest.h>

#include "GdiBitmap.h"
#include "backends/win32/GdiContext.h"
#include "platform/DeviceContext.h"
#include "platform/Graphics.h"
#include "platform/SysUtils.h"

namespace {

TEST(ScreenContext, TheNullWindowsContextTakesToolsAndIsReleasedWithOne) {
    platform::HDC screen = platform::GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    platform::TPen pen;
    pen.Mode = platform::TPenMode::pmXor;
    screen->SelectTools(pen, platform::TBrush{});
    EXPECT_EQ(platform::ReleaseDC(nullptr, screen), 1);
}

TEST(ScreenContext, OnlyTheScreensOwnContextIsReleasedAndOnlyOnce) {
    GdiBitmap bitmap(4, 4);
    // A working context of the same class, but one that GetDC did not hand out.
    win32::GdiContext notFromGetDC{nullptr, bitmap.Dc()};
    EXPECT_EQ(platform::ReleaseDC(nullptr, &notFromGetDC), 0);
    EXPECT_EQ(platform::GetLastOSError(), static_cast<std::uint32_t>(ERROR_INVALID_HANDLE));

    platform::HDC screen = platform::GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(platform::ReleaseDC(nullptr, screen), 1);
    // Clears the error left by the first refusal, so the check below sees the one from the second
    // release.
    SetLastError(0);
    EXPECT_EQ(platform::ReleaseDC(nullptr, screen), 0) << "released twice";
    EXPECT_EQ(platform::GetLastOSError(), static_cast<std::uint32_t>(ERROR_INVALID_HANDLE));
}

}  // namespace
