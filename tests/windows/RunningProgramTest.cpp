// The built program running as a user starts it: its button is the themed
// one of Common Controls 6, which the program never loads itself: the loader
// redirects the button's class there only when it has found the manifest.
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ProgramFile.h"

namespace {

// Carries the wanted process id into the EnumWindows callback and the window found back out.
struct WindowSearch {
    DWORD ProcessId;
    HWND Found;
};

BOOL CALLBACK TakeVisibleWindowOfProcess(HWND window, LPARAM search) {
    auto& wanted = *reinterpret_cast<WindowSearch*>(search);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId == wanted.ProcessId && IsWindowVisible(window)) {
        wanted.Found = window;
        // FALSE ends the enumeration, so the first visible top-level window of the process is the
        // one kept.
        return FALSE;
    }
    return TRUE;
}

class RunningProgram : public ::testing::Test {
protected:
    void SetUp() override {
        // CreateProcessW may write to its command line, hence a string of its own; the quotes keep
        // a path with spaces together as one argument.
        std::wstring commandLine = L"\"" + std::wstring(ProgramPath) + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        ASSERT_TRUE(CreateProcessW(ProgramPath, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                   &startup, &process_))
            << "error " << GetLastError();
        CloseHandle(process_.hThread);
        WindowSearch search{process_.dwProcessId, nullptr};
        // Up to 400 rounds of 50 ms give the program about 20 seconds to show a window. The wait
        // is both the pause between looks and the check for a program that has already ended,
        // which stops the search early.
        for (int attempt = 0; attempt < 400 && search.Found == nullptr; ++attempt) {
            if (WaitForSingleObject(process_.hProcess, 50) == WAIT_OBJECT_0) {
                break;
            }
            EnumWindows(TakeVisibleWindowOfProcess, reinterpret_cast<LPARAM>(&search));
        }
        ASSERT_NE(search.Found, nullptr) << "the program showed no window";
        window_ = search.Found;
    }

    void TearDown() override {
        // GoogleTest calls TearDown even after a failed assertion in SetUp; the handle is still
        // null when the process was never created.
        if (process_.hProcess == nullptr) {
            return;
        }
        if (window_ != nullptr) {
            PostMessageW(window_, WM_CLOSE, 0, 0);
        }
        // Without a window nothing was posted, so a program still running uses up the ten seconds
        // and is then terminated. No process outlives its test.
        if (WaitForSingleObject(process_.hProcess, 10000) != WAIT_OBJECT_0) {
            ADD_FAILURE() << "the program did not end on WM_CLOSE";
            TerminateProcess(process_.hProcess, 1);
        }
        // After a forced end the code reads 1, or STILL_ACTIVE while the termination is under way.
        // Neither is 0, so the check below fails too.
        DWORD code = 1;
        GetExitCodeProcess(process_.hProcess, &code);
        EXPECT_EQ(code, 0u);
        CloseHandle(process_.hProcess);
    }

    std::vector<std::wstring> ModulePaths() const {
        std::vector<HMODULE> modules(512);
        DWORD needed = 0;
        EXPECT_TRUE(EnumProcessModules(process_.hProcess, modules.data(),
                                       static_cast<DWORD>(modules.size() * sizeof(HMODULE)), &needed));
        // The call reports the bytes that all modules need, even beyond the buffer. With handles
        // of 8 bytes, 4800 bytes mean 600 modules, of which the 512 that were filled in are kept.
        modules.resize(std::min<std::size_t>(modules.size(), needed / sizeof(HMODULE)));
        std::vector<std::wstring> paths;
        for (HMODULE module : modules) {
            wchar_t path[MAX_PATH] = {};
            // A module whose path can't be read is left out of the list.
            if (GetModuleFileNameExW(process_.hProcess, module, path, MAX_PATH) != 0) {
                paths.emplace_back(path);
            }
        }
        return paths;
    }

    PROCESS_INFORMATION process_{};
    HWND window_ = nullptr;
};

// The length is compared first, so that the pointer never starts before the text.
bool EndsWithNoCase(const std::wstring& text, const std::wstring& end) {
    return text.size() >= end.size() && _wcsicmp(text.c_str() + text.size() - end.size(), end.c_str()) == 0;
}

TEST_F(RunningProgram, ItsButtonComesFromCommonControls6) {
    ASSERT_NE(FindWindowExW(window_, nullptr, L"Button", nullptr), nullptr);
    std::vector<std::wstring> commonControls;
    for (const auto& path : ModulePaths()) {
        if (EndsWithNoCase(path, L"\\comctl32.dll")) {
            commonControls.push_back(path);
        }
    }
    // This must stop the test when nothing matched, because front() below needs an element. The
    // backslash in the searched ending keeps out files whose names merely end in comctl32.dll.
    ASSERT_EQ(commonControls.size(), 1u) << "Common Controls are not in the process: the manifest was not found";
    // Version 6 lives in the side-by-side store, in a folder named after its
    // assembly; the system folder holds version 5.
    std::wstring path = commonControls.front();
    // Lower case throughout, as the searches below are case-sensitive and the spelling of a loaded
    // path can vary.
    CharLowerW(path.data());
    EXPECT_NE(path.find(L"\\winsxs\\"), std::wstring::npos) << testing::PrintToString(path);
    EXPECT_NE(path.find(L"_microsoft.windows.common-controls_6595b64144ccf1df_6.0."), std::wstring::npos)
        << testing::PrintToString(path);
}

}  // namespace
