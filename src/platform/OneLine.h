// Text from outside the program (a server's or a compositor's reason, a
// display's name, a library's message) made fit for one line of the user's
// box or of a terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The text as it is, UTF-8 and all, but:
// - each run of line breaks and tabs (and Unicode's line and paragraph
//   separators) is one space, and none is left at either end;
// - every other control character, C1's included, and every byte that is
//   not of well-formed UTF-8 is written as \xNN, so nothing can steer a
//   terminal;
// - beyond `limit` bytes it is cut, after a whole character, and ends in "...".
std::string OneLine(std::string_view text, std::size_t limit = std::string_view::npos);

}  // namespace platform
