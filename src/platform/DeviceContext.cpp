/*
 * Hands both calls to the backend unchanged, so its results and last OS error reach the caller.
 */
#include "platform/DeviceContext.h"

#include "platform/Backend.h"

namespace platform {

HDC GetDC(HWND window) {
    return backend::GetDC(window);
}

int ReleaseDC(HWND window, HDC dc) {
    return backend::ReleaseDC(window, dc);
}

}  // namespace platform
