// The version resource of the built exe, read as Explorer's Details page reads it.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "ProgramFile.h"

namespace {

// One string of the version resource and the exact text expected for it.
struct Field {
    const wchar_t* Name;
    std::wstring Value;
};

TEST(ProgramVersion, HoldsEveryFieldWithTheProjectsVersion) {
    const auto resource = VersionResource(ProgramPath);
    ASSERT_FALSE(resource.empty()) << "no version resource, error " << GetLastError();
    const Field fields[] = {
        {L"FileDescription", L"Streicher"},
        {L"ProductName", L"Streicher"},
        {L"FileVersion", L"" STREICHER_VERSION},
        {L"ProductVersion", L"" STREICHER_VERSION},
        {L"LegalCopyright", L"Copyright (c) 2026 The Streicher developers. MIT licence."},
        {L"CompanyName", L"The Streicher developers"},
        {L"OriginalFilename", L"streicher.exe"},
        {L"InternalName", L"streicher"},
    };
    // A missing string reads as empty and shows up as a mismatch. EXPECT lets the loop go on, so
    // one run reports every field that differs.
    for (const auto& field : fields) {
        EXPECT_EQ(VersionString(resource, field.Name), field.Value) << "field " << testing::PrintToString(field.Name);
    }
}

TEST(ProgramVersion, ItsNumbersAreTheProjectsVersion) {
    const auto* fixed = FixedVersion(VersionResource(ProgramPath));
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // MAKELONG takes the low word first, so the minor number comes before the major: version 1.2.3
    // gives 0x00010002.
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(STREICHER_VERSION_MINOR, STREICHER_VERSION_MAJOR));
    // The patch number is the high word and the fourth number is zero: 1.2.3 gives 0x00030000.
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(0, STREICHER_VERSION_PATCH));
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
    EXPECT_EQ(fixed->dwFileType, DWORD{VFT_APP});
    // Only the debug bit is looked at; other file flags may be set.
    EXPECT_EQ(fixed->dwFileFlags & VS_FF_DEBUG, 0u);
}

}  // namespace
