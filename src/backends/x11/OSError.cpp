// The OS error on X11: the code of the X error that made the last call fail,
// and the server's own text for it.
#include "backends/x11/OSError.h"

#include <X11/Xlib.h>

#include <array>
#include <string>

#include "backends/x11/connection/Display.h"
#include "platform/Backend.h"

namespace x11 {
namespace {

std::uint32_t lastOSError = 0;

}  // namespace

void SetLastOSError(std::uint32_t code) {
    lastOSError = code;
}

}  // namespace x11

namespace platform::backend {

std::uint32_t GetLastOSError() {
    return x11::lastOSError;
}

std::string SystemErrorText(std::uint32_t code) {
    Display* display = x11::TheDisplay();
    if (display == nullptr) {
        return "X error " + std::to_string(code);
    }
    std::array<char, 256> text{};
    XGetErrorText(display, static_cast<int>(code), text.data(), static_cast<int>(text.size()));
    return text.data();
}

}  // namespace platform::backend
