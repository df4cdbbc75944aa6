#pragma once

#include <X11/Xlib.h>

#include <cstdint>

namespace x11 {

// Catches the X errors of the requests made while it is active. Xlib reports
// errors whenever the server's answer happens to arrive, so the trap waits for
// the server both when it starts and when it finishes: every error it sees
// belongs to the requests in between. Traps do not nest.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display);
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;
    ~ErrorTrap();

    // Waits for the server and gives the first error's code; 0 when none.
    std::uint8_t Finish();

private:
    static int Record(Display* display, XErrorEvent* error);

    Display* display_;
    XErrorHandler previous_;
    bool active_ = true;
};

}  // namespace x11
