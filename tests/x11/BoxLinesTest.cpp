// The message box's lines, measured as if each character were ten pixels wide.
#include "backends/x11/window/BoxLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Counts the bytes that don't continue a UTF-8 character, those not of the form 10xxxxxx. An ä is
// C3 A4: the first byte counts, the second doesn't, so it measures 10.
int TenEach(std::string_view text) {
    int characters = 0;
    for (const char byte : text) {
        characters += (static_cast<unsigned char>(byte) & 0xC0u) != 0x80u ? 1 : 0;
    }
    return 10 * characters;
}

// By default a line has room for ten characters and the box for ten lines.
std::vector<std::string> Lines(std::string_view text, int width = 100, int mostLines = 10) {
    return x11::BoxLines(text, width, mostLines, TenEach);
}

using Shown = std::vector<std::string>;

TEST(BoxLines, BreakAtSpacesWhereTheWordsAllowAndWithinAWordTooLongForALine) {
    EXPECT_EQ(Lines("Kurz"), (Shown{"Kurz"}));
    EXPECT_EQ(Lines(""), (Shown{""}));
    // "eins zwei" measures 90; with " drei" it would be 140, so the line breaks before that word.
    EXPECT_EQ(Lines("eins zwei drei vier"), (Shown{"eins zwei", "drei vier"}));
    // With all its spaces "eins   zwei" would measure 110. The spaces at a break belong to neither
    // line.
    EXPECT_EQ(Lines("eins   zwei    drei"), (Shown{"eins", "zwei", "drei"}));
    EXPECT_EQ(Lines("abcdefghijklmnopqrstuvwxyz"), (Shown{"abcdefghij", "klmnopqrst", "uvwxyz"}));
    // The bracketed word has 19 characters, too many for any line: it starts on a line of its own
    // and splits into 10 and 9.
    EXPECT_EQ(Lines("KWin (abcdefghijklmnop)."), (Shown{"KWin", "(abcdefghi", "jklmnop)."}));
    // Between two characters, never within one.
    EXPECT_EQ(Lines("\u00e4\u00f6\u00fc\u00df\u00e4\u00f6\u00fc\u00df\u00e4\u00f6\u00fc\u00df"),
              (Shown{"\u00e4\u00f6\u00fc\u00df\u00e4\u00f6\u00fc\u00df\u00e4\u00f6", "\u00fc\u00df"}));
    // An empty line in the middle is kept, but a newline at the end adds none.
    EXPECT_EQ(Lines("eins\nzwei drei vier\n\nf\u00fcnf\n"), (Shown{"eins", "zwei drei", "vier", "", "f\u00fcnf"}));
    // Control characters turn into spaces, and the last one vanishes at the line's end.
    EXPECT_EQ(Lines("a\tb\rc\x1b"), (Shown{"a b c"}));
    // Narrower than a character: one a line.
    EXPECT_EQ(Lines("abc", 5), (Shown{"a", "b", "c"}));
}

TEST(BoxLines, ATextTooLongForTheBoxIsCutShortWithAnEllipsisWithinTheWidth) {
    // The ellipsis counts as one character, so the last line gives up an x for it: 9 + 1 fill the
    // width of 100.
    const Shown word = Lines(std::string(100000, 'x'), 100, 3);
    EXPECT_EQ(word, (Shown{std::string(10, 'x'), std::string(10, 'x'), std::string(9, 'x') + "\u2026"}));
    EXPECT_EQ(Lines("eins\nzwei\ndrei\nvier", 100, 2), (Shown{"eins", "zwei\u2026"}));
    EXPECT_EQ(Lines("eins zwei drei vier f\u00fcnf", 100, 2), (Shown{"eins zwei", "drei vier\u2026"}));
    EXPECT_EQ(Lines("eins zwei drei vier f\u00fcnf", 100, 1), (Shown{"eins zwei\u2026"}));
    // Exactly as many lines as there is room for: nothing is cut.
    EXPECT_EQ(Lines("eins\nzwei", 100, 2), (Shown{"eins", "zwei"}));
    // Room for no lines still yields one.
    EXPECT_EQ(Lines("eins", 100, 0), (Shown{"eins"}));
}

}  // namespace
