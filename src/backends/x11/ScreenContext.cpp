// GetDC and ReleaseDC on X11: the one context of the whole primary screen
// (context/TheScreenContext), handed out and taken back.
#include "backends/x11/OSError.h"
#include "backends/x11/connection/Display.h"
#include "backends/x11/context/TheScreenContext.h"
#include "platform/Backend.h"

namespace platform::backend {

HDC GetDC(HWND window) {
    // Only the whole screen's context is ever asked for, and only one at a time.
    if (window != nullptr) {
        x11::SetLastOSError(BadWindow);
        return nullptr;
    }
    x11::ScreenContext* context = x11::TheScreenContext::HandOut(x11::TheDisplay());
    if (context == nullptr) {
        x11::SetLastOSError(BadAccess);
    }
    return context;
}

int ReleaseDC(HWND window, HDC dc) {
    const std::uint8_t error =
        window != nullptr ? BadGC : x11::TheScreenContext::Release(dc);
    if (error != Success) {
        x11::SetLastOSError(error);
        return 0;
    }
    return 1;
}

}  // namespace platform::backend
