/*
 * Checks that PrintableText turns any bytes into one line of printable ASCII, escaping the rest
 * and cutting long input.
 */
#include "backends/x11/connection/PrintableText.h"

#include <gtest/gtest.h>

#include <string>

using x11::PrintableText;

TEST(PrintableText, KeepsPrintableAsciiAsItIs) {
    EXPECT_EQ(PrintableText(":0.1"), ":0.1");
    EXPECT_EQ(PrintableText("host.example:10 ~!#$%&'()*+,-./;<=>?@[]^_`{|}"),
              "host.example:10 ~!#$%&'()*+,-./;<=>?@[]^_`{|}");
}

TEST(PrintableText, EscapesControlCharactersQuotesBackslashesAndNonAscii) {
    EXPECT_EQ(PrintableText(":0\nsecond"), ":0\\nsecond");
    EXPECT_EQ(PrintableText("\x1b[2J\r\t"), "\\x1b[2J\\x0d\\x09");
    // The explicit length carries the null into the string; the literal alone would end at it.
    EXPECT_EQ(PrintableText(std::string("a\0b", 3)), "a\\x00b");
    EXPECT_EQ(PrintableText("\"\\"), "\\\"\\\\");
    EXPECT_EQ(PrintableText("\x7f\xc2\x9b\xff"), "\\x7f\\xc2\\x9b\\xff");
}

// The limit, 120 by default, counts characters of the input: two newlines within a limit of 2
// become four characters before the dots.
TEST(PrintableText, CutsLongTextAtTheLimit) {
    EXPECT_EQ(PrintableText(std::string(100 * 1024, 'x')), std::string(120, 'x') + "...");
    EXPECT_EQ(PrintableText(std::string(120, 'x')), std::string(120, 'x'));
    EXPECT_EQ(PrintableText("abcdef", 3), "abc...");
    EXPECT_EQ(PrintableText("\n\n\n\n", 2), "\\n\\n...");
}
