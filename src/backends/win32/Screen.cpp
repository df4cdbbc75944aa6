// The primary screen on Windows, in the physical pixels that GetDC for the
// null window draws in, since the program declares itself DPI aware.
#include "backends/win32/WindowsApi.h"

#include "platform/Screen.h"

namespace platform {

int TScreen::Width() const {
    return GetSystemMetrics(SM_CXSCREEN);
}

int TScreen::Height() const {
    return GetSystemMetrics(SM_CYSCREEN);
}

const TScreen Screen;

}  // namespace platform
