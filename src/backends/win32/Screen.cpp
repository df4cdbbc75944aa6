// The primary screen on Windows, in the physical pixels that GetDC for the
// null window draws in, since the program declares itself DPI aware.
#include "backends/win32/WindowsApi.h"

#include "platform/Backend.h"

namespace platform::backend {

int ScreenWidth() {
    return GetSystemMetrics(SM_CXSCREEN);
}

int ScreenHeight() {
    return GetSystemMetrics(SM_CYSCREEN);
}

}  // namespace platform::backend
