/*
 * Runs tables of texts through platform::OneLine and compares the results byte for byte, first for
 * what is kept, replaced or escaped, then for where a long text is cut.
 */
#include "platform/OneLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
    const char* Name;
    std::string Text;
    std::string Line;
};

// A run of breaks becomes one space and vanishes at either end, while ordinary leading spaces
// stay. Control characters and bytes that are not valid UTF-8 come out as visible \x escapes.
TEST(OneLine, KeepsTextAndUtf8AsTheyAreAndLetNothingBreakTheLineOrSteerATerminal) {
    // The text with a NUL needs its length of 8 spelled out, or it would end after the first
    // letter. Split literals keep a following hex digit out of the escape.
    for (const Case& c : std::vector<Case>{
             {"ASCII", "host.example:10 ~!#$%&'()*+,-./;<=>?@[]^_`{|}\"\\", "host.example:10 ~!#$%&'()*+,-./;<=>?@[]^_`{|}\"\\"},
             {"German", "Größe: 60 × 60 Pixel, „Grün“ — Übermaß ß", "Größe: 60 × 60 Pixel, „Grün“ — Übermaß ß"},
             {"four bytes", "Kreis \xf0\x9f\x9f\xa2", "Kreis \xf0\x9f\x9f\xa2"},
             {"line breaks", "Fehler:\nzweite Zeile\r\ndritte\tSpalte", "Fehler: zweite Zeile dritte Spalte"},
             {"breaks at the ends", "\r\n\n  KWin sagt nein\n", "  KWin sagt nein"},
             {"Unicode's separators", "eins\xe2\x80\xa8zwei\xe2\x80\xa9" "drei", "eins zwei drei"},
             {"escape sequence", ":0\x1b[2J\x1b[31m", ":0\\x1b[2J\\x1b[31m"},
             {"NUL, DEL and C1", std::string("a\0b\x7f" "c\xc2\x9b" "d", 8), "a\\x00b\\x7fc\\xc2\\x9bd"},
             {"not UTF-8", "\xff\xfe Gr\xf6\xdf" "e \xc3", "\\xff\\xfe Gr\\xf6\\xdfe \\xc3"},
             {"overlong and surrogate", "\xc0\xaf \xe0\x80\xaf \xed\xa0\x80 \xf4\x90\x80\x80",
              "\\xc0\\xaf \\xe0\\x80\\xaf \\xed\\xa0\\x80 \\xf4\\x90\\x80\\x80"},
         }) {
        EXPECT_EQ(platform::OneLine(c.Text), c.Line) << c.Name;
    }
}

// The limit counts bytes before the dots: 119 letters and a two-byte ü make 121, so the ü goes
// whole and 119 letters remain.
TEST(OneLine, CutsLongTextAfterAWholeCharacter) {
    for (const Case& c : std::vector<Case>{
             {"long", std::string(100 * 1024, 'x'), std::string(120, 'x') + "..."},
             {"exactly the limit", std::string(120, 'x'), std::string(120, 'x')},
             {"an umlaut across the limit", std::string(119, 'x') + "ü", std::string(119, 'x') + "..."},
             {"a break at the limit", std::string(119, 'x') + "\ny", std::string(119, 'x') + "..."},
         }) {
        EXPECT_EQ(platform::OneLine(c.Text, 120), c.Line) << c.Name;
    }
}

}  // namespace
