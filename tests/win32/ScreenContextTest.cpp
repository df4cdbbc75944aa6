#include <gtest/gtest.h>

#include "platform/DeviceContext.h"
#include "platform/Graphics.h"

namespace {

TEST(ScreenContext, TheNullWindowsContextTakesToolsAndIsReleasedWithOne) {
    platform::HDC screen = platform::GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    platform::TPen pen;
    pen.Mode = platform::TPenMode::pmXor;
    screen->SelectTools(pen, platform::TBrush{});
    EXPECT_EQ(platform::ReleaseDC(nullptr, screen), 1);
}

}  // namespace
