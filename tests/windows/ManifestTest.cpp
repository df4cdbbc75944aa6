// The program's manifest as the loader reads it from the built exe: an
// activation context made from its resource 1, asked what the loader found.
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>

#include <cstddef>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ProgramFile.h"

namespace {

// Lets unique_ptr release the context. unique_ptr skips only null, and a failed CreateActCtxW
// returns INVALID_HANDLE_VALUE instead, so that value must never be stored.
struct ActivationContextRelease {
    void operator()(HANDLE context) const { ReleaseActCtx(context); }
};
using ActivationContext = std::unique_ptr<void, ActivationContextRelease>;

// Each test gets a fresh activation context, which is queried by handle and never activated, so
// the test process keeps its own.
class ProgramManifest : public ::testing::Test {
protected:
    void SetUp() override {
        ACTCTXW description{};
        description.cbSize = sizeof description;
        // Without this flag lpResourceName would be ignored.
        description.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        description.lpSource = ProgramPath;
        description.lpResourceName = CREATEPROCESS_MANIFEST_RESOURCE_ID;
        HANDLE context = CreateActCtxW(&description);
        // A fatal failure in SetUp keeps the test body from running with an empty context_.
        ASSERT_NE(context, INVALID_HANDLE_VALUE) << "no manifest the loader takes, error " << GetLastError();
        context_.reset(context);
    }

    // Returns an empty string when the query fails, so a missing setting shows up as a plain
    // mismatch in the comparison.
    std::wstring Setting(const wchar_t* nameSpace, const wchar_t* name) const {
        wchar_t value[128] = {};
        SIZE_T written = 0;
        if (!QueryActCtxSettingsW(0, context_.get(), nameSpace, name, value, std::size(value), &written)) {
            return {};
        }
        return value;
    }

    ActivationContext context_;
};

TEST_F(ProgramManifest, AsksForPerMonitorDpiAwarenessWithTheOlderFormsAsFallbacks) {
    EXPECT_EQ(Setting(L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness"),
              L"PerMonitorV2, PerMonitor");
    EXPECT_EQ(Setting(L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware"), L"true/pm");
}

TEST_F(ProgramManifest, RunsAsItsInvokerWithoutUserInterfaceAccess) {
    ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION runLevel{};
    SIZE_T written = 0;
    // The run level belongs to the context as a whole, so no sub-instance is passed.
    ASSERT_TRUE(QueryActCtxW(0, context_.get(), nullptr, RunlevelInformationInActivationContext, &runLevel,
                             sizeof runLevel, &written));
    EXPECT_EQ(runLevel.RunLevel, ACTCTX_RUN_LEVEL_AS_INVOKER);
    EXPECT_EQ(runLevel.UiAccess, 0u);
}

TEST_F(ProgramManifest, NamesWindows7To11AsSupported) {
    // Room to spare: four elements take 136 bytes in the larger form.
    std::vector<std::byte> buffer(1024);
    SIZE_T written = 0;
    ASSERT_TRUE(QueryActCtxW(0, context_.get(), nullptr, CompatibilityInformationInActivationContext, buffer.data(),
                             buffer.size(), &written));
    const auto& information = *reinterpret_cast<const ACTIVATION_CONTEXT_COMPATIBILITY_INFORMATION*>(buffer.data());
    ASSERT_EQ(information.ElementCount, 4u);
    // Windows 10 from 1903 on adds a 64-bit field to each element, which
    // moves the first one to the next 8 bytes too; the size written tells
    // which form this is.
    const bool withMaxVersionTested = written == 8 + information.ElementCount * 32;
    const std::size_t elementsAt = withMaxVersionTested ? 8 : 4;
    // A GUID of 16 bytes and a type of 4 make 20; the larger form adds 4 bytes of padding and the
    // 8-byte field.
    const std::size_t elementSize = withMaxVersionTested ? 32 : 20;
    // Confirms the chosen layout before any element is read by offset.
    ASSERT_EQ(written, elementsAt + information.ElementCount * elementSize);
    std::vector<std::wstring> ids;
    for (std::size_t index = 0; index < information.ElementCount; ++index) {
        GUID id;
        ACTCTX_COMPATIBILITY_ELEMENT_TYPE type;
        // The address is computed by hand because the element size is known only at run time and
        // may differ from that of the struct in the SDK headers.
        const std::byte* element = buffer.data() + elementsAt + index * elementSize;
        std::memcpy(&id, element, sizeof id);
        std::memcpy(&type, element + sizeof id, sizeof type);
        EXPECT_EQ(type, ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS);
        // A GUID in text form has 38 characters with its braces, plus the terminator.
        wchar_t text[40] = {};
        StringFromGUID2(id, text, std::size(text));
        ids.emplace_back(text);
    }
    // The vectors are compared in order, so the same ids in another sequence would fail too.
    EXPECT_EQ(ids, (std::vector<std::wstring>{
                       L"{35138B9A-5D96-4FBD-8E2D-A2440225F93A}",  // Windows 7
                       L"{4A2F28E3-53B9-4441-BA9C-D69D4A4A6E38}",  // Windows 8
                       L"{1F676C76-80E1-4239-95BB-83D0F6D0DA78}",  // Windows 8.1
                       L"{8E0F7A12-BFB3-4FE8-B9A5-48FD50A15A9A}",  // Windows 10 and 11
                   }));
}

}  // namespace
