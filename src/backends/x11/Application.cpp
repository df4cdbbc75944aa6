#include <FL/Fl.H>
#include <fontconfig/fontconfig.h>
#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>

#include <cerrno>
#include <cstdio>
#include <string>

#include "backends/x11/connection/Display.h"
#include "backends/x11/window/MessageBox.h"
#include "platform/Backend.h"
#include "platform/OneLine.h"

namespace platform::backend {

void InitializeApplication() {
    // fontconfig 2.17 and later warn on stderr when they are used before
    // FcInit, as FLTK's fonts use them. A fontconfig that cannot set up
    // says why on stderr itself, and the fonts then fail as they would
    // without this.
    FcInit();
    x11::OpenDisplay();
}

std::string ApplicationTitle() {
    return program_invocation_short_name;
}

void ShowErrorBox(std::string_view title, std::string_view message) noexcept {
    if (x11::TheDisplay() != nullptr && !x11::MessageBoxesEnded()) {
        try {
            // The box takes the keyboard focus; the button gets it back, as
            // it holds it for the window's whole life.
            Fl_Widget_Tracker focused(Fl::focus());
            x11::RunMessageBox(title, message);
            // Not into a window closed meanwhile: FLTK would open it again.
            Fl_Window* window = focused.exists() ? focused.widget()->window() : nullptr;
            if (window != nullptr && window->shown()) {
                focused.widget()->take_focus();
            }
            return;
        } catch (const std::exception&) {
            // No memory for the box: the message still reaches stderr below.
        }
    }
    // One line, as the program's other words on stderr.
    std::fprintf(stderr, "%.*s: ", static_cast<int>(title.size()), title.data());
    std::fprintf(stderr, "%s\n", OneLine(message).c_str());
}

}  // namespace platform::backend
