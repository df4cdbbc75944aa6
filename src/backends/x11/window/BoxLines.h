// The lines the message box shows its text in, laid out by the program, as
// FLTK's wrapping breaks a line only at a space and lets a longer word run
// on beyond the box.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace x11 {

// How many pixels a text is wide, drawn in the box's font.
using TextWidth = std::function<int(std::string_view)>;

// The text broken into lines of at most `width` pixels, at its line breaks,
// at a space where the line's words allow it, else within a word, between
// two characters; control characters shown as spaces. Beyond `mostLines`
// lines (at least one) the text is cut short: the last line ends in an
// ellipsis, within the width.
std::vector<std::string> BoxLines(std::string_view text, int width, int mostLines, const TextWidth& measure);

}  // namespace x11
