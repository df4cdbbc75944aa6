/*
 * Copies the text byte by byte, escaping as it goes. The limit counts bytes read, not written: as
 * one byte can become four characters, the result may be four times the limit, plus the dots.
 */
#include "backends/x11/connection/PrintableText.h"

#include <array>

namespace x11 {

std::string PrintableText(std::string_view text, std::size_t limit) {
    constexpr std::array<char, 16> Hex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                          '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    std::string printable;
    for (const char character : text.substr(0, limit)) {
        // Where char is signed, a byte such as 0xE4 would be negative and index outside Hex;
        // unsigned, it splits into 14 and 4 and gives \xe4.
        const auto byte = static_cast<unsigned char>(character);
        if (byte == '\\' || byte == '"') {
            printable += '\\';
            printable += character;
        } else if (byte == '\n') {
            printable += "\\n";
        } else if (byte < 0x20 || byte > 0x7E) {
            printable += "\\x";
            printable += Hex[byte >> 4];
            printable += Hex[byte & 0xF];
        } else {
            printable += character;
        }
    }
    if (text.size() > limit) {
        printable += "...";
    }
    return printable;
}

}  // namespace x11
