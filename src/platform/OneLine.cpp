#include "platform/OneLine.h"

#include <array>
#include <cstdint>

namespace platform {
namespace {

// The length of the well-formed UTF-8 character that begins at `at`, and
// its code point; a length of 0 where none begins there.
struct Character {
    std::size_t Length = 0;
    std::uint32_t Code = 0;
};

Character CharacterAt(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        return {1, lead};
    }
    // The lead byte gives the length and the range of the byte after it,
    // which rules out overlong forms, surrogates and code points beyond
    // U+10FFFF.
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {};
    }
    if (text.size() - at < length) {
        return {};
    }
    std::uint32_t code = lead & (0x7Fu >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) {
            return {};
        }
        code = code << 6 | (next & 0x3Fu);
    }
    return {length, code};
}

bool BreaksTheLine(std::uint32_t code) {
    return code == '\n' || code == '\r' || code == '\t' || code == '\v' || code == '\f' || code == 0x2028 ||
           code == 0x2029;
}

bool Control(std::uint32_t code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

void Escape(std::string& line, std::string_view bytes) {
    constexpr std::array<char, 16> Hex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                          '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    for (const char character : bytes) {
        const auto byte = static_cast<unsigned char>(character);
        line += "\\x";
        line += Hex[byte >> 4];
        line += Hex[byte & 0xF];
    }
}

}  // namespace

std::string OneLine(std::string_view text, std::size_t limit) {
    std::string line;
    bool space = false;  // a line break since the last character written
    std::size_t at = 0;
    while (at < text.size()) {
        const Character character = CharacterAt(text, at);
        const std::size_t length = character.Length == 0 ? 1 : character.Length;
        if (at + length > limit) {
            break;
        }
        const std::string_view bytes = text.substr(at, length);
        at += length;
        if (character.Length != 0 && BreaksTheLine(character.Code)) {
            space = !line.empty();
            continue;
        }
        if (space) {
            line += ' ';
            space = false;
        }
        if (character.Length == 0 || Control(character.Code)) {
            Escape(line, bytes);
        } else {
            line += bytes;
        }
    }
    if (at < text.size()) {
        line += "...";
    }
    return line;
}

}  // namespace platform
