#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace x11 {

// Text from outside the program (DISPLAY, a server's reason, a library's
// message) made fit for one line of a terminal: every byte outside printable
// ASCII, the backslash and the double quote are written as escapes, so no
// control sequence reaches the terminal; beyond `limit` bytes it is cut and
// ends in "...".
std::string PrintableText(std::string_view text, std::size_t limit = 120);

}  // namespace x11
