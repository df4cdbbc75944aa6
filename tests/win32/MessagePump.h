#pragma once

#include "backends/win32/WindowsApi.h"

#include <chrono>

// Dispatches the thread's messages, through the dialog manager of window
// when one is given, for the time given.
inline void RunMessagesFor(std::chrono::milliseconds duration, HWND window = nullptr) {
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (window == nullptr || !IsDialogMessageW(window, &message)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
    }
}
