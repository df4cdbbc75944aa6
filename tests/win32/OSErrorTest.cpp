/*
 * Checks how a Windows error code becomes an exception with a readable message, and how the
 * program's title is derived.
 */
#include <gtest/gtest.h>

#include "Thrown.h"
#include "backends/win32/WindowsApi.h"
#include "platform/Backend.h"
#include "platform/SysUtils.h"

namespace {

TEST(SystemErrors, TheOsErrorCarriesTheLastErrorAndTheSystemsOwnTextWithoutItsLineBreak) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    const auto error = Thrown<platform::EOSError>([] { platform::RaiseLastOSError(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->ErrorCode(), std::uint32_t{ERROR_FILE_NOT_FOUND});
    const std::string text = platform::backend::SystemErrorText(ERROR_FILE_NOT_FOUND);
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.back(), '\n');
    EXPECT_NE(text.back(), '\r');
    // The system's text depends on the language of Windows, so it is fetched again rather than
    // spelled out; only the first line is fixed.
    EXPECT_EQ(std::string(error->what()), "Systemfehler.  Code: 2.\n" + text);
}

TEST(SystemErrors, ACodeTheSystemHasNoTextForGetsNone) {
    EXPECT_EQ(platform::backend::SystemErrorText(0x2A5A5A5Au), "");
}

TEST(SystemErrors, TheTitleIsTheExecutablesNameWithoutItsExtension) {
    // This follows the file name of the test executable, so renaming that target breaks it.
    EXPECT_EQ(platform::backend::ApplicationTitle(), "streicher_win32_tests");
}

}  // namespace
