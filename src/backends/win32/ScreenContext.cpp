// The whole screen as a device context on Windows: GetDC for the null window,
// drawn on through GdiContext.
#include "backends/win32/WindowsApi.h"

#include <memory>

#include "backends/win32/GdiContext.h"
#include "platform/Backend.h"
#include "platform/ContextRegistry.h"

namespace win32 {
namespace {

platform::ContextRegistry<GdiContext>& HandedOut() {
    static platform::ContextRegistry<GdiContext> contexts;
    return contexts;
}

}  // namespace
}  // namespace win32

namespace platform::backend {

HDC GetDC(HWND window) {
    if (window != nullptr) {
        // Only the whole screen's context is ever asked for.
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    ::HDC dc = ::GetDC(nullptr);
    if (dc == nullptr) {
        return nullptr;
    }
    return win32::HandedOut().Add(std::make_unique<win32::GdiContext>(nullptr, dc));
}

int ReleaseDC(HWND window, HDC dc) {
    win32::GdiContext* context = win32::HandedOut().Find(dc);
    if (window != nullptr || context == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (!context->DeselectTools() || ::ReleaseDC(context->Window(), context->Handle()) != 1) {
        // The context stays held, so it is not lost with its tools.
        return 0;
    }
    win32::HandedOut().Remove(dc);
    return 1;
}

}  // namespace platform::backend
