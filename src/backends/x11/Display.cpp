#include "backends/x11/Display.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Backend.h"
#include "platform/SysUtils.h"

namespace x11 {
namespace {

// Xlib calls this when the connection breaks and does not allow it to return.
// Nothing can be released over a dead connection, and the destructors would
// only talk to the server again, so the program ends here, not in main.
int ConnectionLost(Display* display) {
    std::fprintf(stderr, "%s: lost the connection to the X server on \"%s\"\n",
                 platform::backend::ApplicationTitle().c_str(), DisplayString(display));
    std::_Exit(1);
}

// FLTK's last word when it cannot go on; it must not return either, for the
// same reason as above.
void Fatal(const char* format, ...) {
    std::fprintf(stderr, "%s: ", platform::backend::ApplicationTitle().c_str());
    std::va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    std::fputc('\n', stderr);
    std::_Exit(1);
}

}  // namespace

void OpenDisplay() {
    Fl::fatal = Fatal;
    // Opened here rather than by FLTK, whose own attempt ends the process
    // instead of reporting to the caller.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        const std::string name = XDisplayName(nullptr);
        throw platform::Exception("cannot open display \"" + name + "\"" +
                                  (name.empty() ? " (DISPLAY is not set)" : ""));
    }
    fl_open_display(display);
    // The window takes no text, so it needs no input method.
    Fl::disable_im();
    XSetIOErrorHandler(ConnectionLost);
}

Display* TheDisplay() {
    return fl_display;
}

}  // namespace x11
