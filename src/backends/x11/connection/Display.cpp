#include "backends/x11/connection/Display.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "backends/x11/connection/CaughtStandardError.h"
#include "backends/x11/connection/XErrors.h"
#include "backends/x11/Texts.h"
#include "platform/Backend.h"
#include "platform/OneLine.h"
#include "platform/SysUtils.h"

namespace x11 {
namespace {

// How long the server may take to answer the connection's set-up. A peer that
// accepts and never answers would otherwise hold the program forever.
constexpr unsigned ConnectionSetupLimitSeconds = 10;

// As much of a display's name or of a server's or FLTK's words as a line of
// the program's takes: a name from the environment can be any length.
constexpr std::size_t MostOfALine = 120;

std::string Quoted(const char* name) {
    return "\"" + platform::OneLine(name, MostOfALine) + "\"";
}

// The line the watchdog writes is made before it is armed, and the descriptor
// it writes to is the terminal's even while the libraries' own text is caught:
// a signal handler may only write and end.
std::string noAnswerLine;
int noAnswerOutput = STDERR_FILENO;

void NoAnswer(int) {
    if (write(noAnswerOutput, noAnswerLine.data(), noAnswerLine.size()) < 0) {
        // Nothing is left to tell it to.
    }
    _exit(1);
}

Display* Connect(const std::string& name) {
    CaughtStandardError libraryText;
    noAnswerLine = platform::backend::ApplicationTitle() + ": " +
                   texts::NoAnswer(Quoted(name.c_str()), ConnectionSetupLimitSeconds) + "\n";
    noAnswerOutput = libraryText.Terminal();
    struct sigaction watchdog {};
    watchdog.sa_handler = NoAnswer;
    struct sigaction previous {};
    sigaction(SIGALRM, &watchdog, &previous);
    alarm(ConnectionSetupLimitSeconds);
    Display* display = XOpenDisplay(name.c_str());
    alarm(0);
    sigaction(SIGALRM, &previous, nullptr);
    const std::string refusal = libraryText.Release();
    if (display == nullptr) {
        std::string message = texts::CannotOpen(Quoted(name.c_str()));
        if (name.empty()) {
            message += texts::DisplayUnset;
        } else if (!refusal.empty()) {
            // A server that answers and refuses gives its reason; the common
            // one is a missing or wrong authorization cookie.
            message += texts::AuthorizationRefused + platform::OneLine(refusal, MostOfALine);
        }
        throw platform::Exception(message);
    }
    // Xlib takes any number after the dot as the screen, negative ones too.
    if (DefaultScreen(display) < 0 || DefaultScreen(display) >= ScreenCount(display)) {
        XCloseDisplay(display);
        throw platform::Exception(texts::CannotOpen(Quoted(name.c_str())) + texts::NoSuchScreen);
    }
    return display;
}

// Xlib calls this when the connection breaks and does not allow it to return.
// Nothing can be released over a dead connection, and the destructors would
// only talk to the server again, so the program ends here, not in main.
int ConnectionLost(Display* display) {
    std::fprintf(stderr, "%s: %s\n", platform::backend::ApplicationTitle().c_str(),
                 texts::ConnectionLost(Quoted(DisplayString(display))).c_str());
    std::_Exit(1);
}

// FLTK's last word when it cannot go on; it must not return either, for the
// same reason as above.
void Fatal(const char* format, ...) {
    std::array<char, 1024> text{};
    std::va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text.data(), text.size(), format, arguments);
    va_end(arguments);
    std::fprintf(stderr, "%s: %s\n", platform::backend::ApplicationTitle().c_str(),
                 platform::OneLine(text.data(), MostOfALine).c_str());
    std::_Exit(1);
}

}  // namespace

void OpenDisplay() {
    Fl::fatal = Fatal;
    // Opened here rather than by FLTK, whose own attempt ends the process
    // instead of reporting to the caller.
    Display* display = Connect(XDisplayName(nullptr));
    fl_open_display(display);
    // The window takes no text, so it needs no input method.
    Fl::disable_im();
    XSetIOErrorHandler(ConnectionLost);
    HandleErrors();
}

Display* TheDisplay() {
    return fl_display;
}

}  // namespace x11
