#pragma once

#include <string_view>

namespace x11 {

// Shows the text in a modal box with the given caption and an "OK" button,
// placed under the pointer, and returns once the user has closed it: with the
// button, Space, Enter, Escape or the window manager's close. Like the form's
// button, it leaves FLTK's preferences alone.
void RunMessageBox(std::string_view caption, std::string_view text);

}  // namespace x11
