#include "backends/x11/connection/ErrorTrap.h"

namespace x11 {
namespace {

// Xlib's error handler is a plain function, so the trap's finding lives here.
std::uint8_t firstError = Success;

}  // namespace

ErrorTrap::ErrorTrap(Display* display) : display_(display) {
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

}  // namespace x11
