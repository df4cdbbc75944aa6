/*
 * Catches the X errors of the calls made between a trap's construction and its Finish, and keeps
 * apart from that the code reported as the last OS error. The finding is shared by all traps, so
 * they must follow one another, not nest.
 */
#include "backends/x11/ErrorTrap.h"

#include <array>

#include "backends/x11/Display.h"
#include "platform/Backend.h"
#include "platform/SysUtils.h"

namespace x11 {
namespace {

// Xlib's error handler is a plain function, so the trap's finding lives here.
std::uint8_t firstError = Success;
std::uint32_t lastOSError = 0;

}  // namespace

ErrorTrap::ErrorTrap(Display* display) : display_(display) {
    // Errors of earlier requests arrive here, under the old handler, and are not counted as this
    // trap's.
    XSync(display_, False);
    firstError = Success;
    previous_ = XSetErrorHandler(Record);
}

ErrorTrap::~ErrorTrap() {
    if (active_) {
        Finish();
    }
}

std::uint8_t ErrorTrap::Finish() {
    // Requests are buffered and their errors come back later, so this round trip must precede
    // putting the old handler back.
    XSync(display_, False);
    XSetErrorHandler(previous_);
    active_ = false;
    return firstError;
}

int ErrorTrap::Record(Display*, XErrorEvent* error) {
    if (firstError == Success) {
        firstError = error->error_code;
    }
    return 0;
}

void SetLastOSError(std::uint32_t code) {
    lastOSError = code;
}

}  // namespace x11

namespace platform {

std::uint32_t GetLastOSError() {
    return x11::lastOSError;
}

std::string backend::SystemErrorText(std::uint32_t code) {
    Display* display = x11::TheDisplay();
    if (display == nullptr) {
        return "X error " + std::to_string(code);
    }
    std::array<char, 256> text{};
    XGetErrorText(display, static_cast<int>(code), text.data(), static_cast<int>(text.size()));
    return text.data();
}

}  // namespace platform
