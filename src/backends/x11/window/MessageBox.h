#pragma once

#include <string_view>

namespace x11 {

// Shows the text in a modal box with the given caption and an "OK" button,
// the text wrapped to a part of the primary monitor's width (a word too long
// for a line broken within it) and cut short where it would make the box
// taller than a part of its height, the box on that monitor with its button
// as near the pointer as it can be, and returns once
// the user has closed it: with the button, Space, Enter, Escape or the window
// manager's close. Like the form's button, it leaves FLTK's preferences alone.
void RunMessageBox(std::string_view caption, std::string_view text);

// Once the program's window has closed for good, the program is ending, by a
// close or a signal, and nobody may be left to answer a box: what would come
// up in one from then on goes to stderr.
void EndMessageBoxes();
bool MessageBoxesEnded();

}  // namespace x11
