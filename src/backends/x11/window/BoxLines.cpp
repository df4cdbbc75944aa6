#include "backends/x11/window/BoxLines.h"

#include <algorithm>

namespace x11 {
namespace {

constexpr std::string_view Ellipsis = "\u2026";

bool Continues(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0u) == 0x80u;
}

// Where the character that starts at `at` ends.
std::size_t CharacterEnd(std::string_view text, std::size_t at) {
    std::size_t end = at + 1;
    while (end < text.size() && Continues(text[end])) {
        ++end;
    }
    return end;
}

// The text with its control characters as spaces, and nothing blank after
// its last word.
std::string Shown(std::string_view text) {
    std::string shown(text);
    std::replace_if(
        shown.begin(), shown.end(),
        [](char byte) {
            const auto code = static_cast<unsigned char>(byte);
            return code != '\n' && (code < 0x20 || code == 0x7F);
        },
        ' ');
    shown.erase(shown.find_last_not_of(" \n") + 1);
    return shown;
}

void TrimEnd(std::string& line) {
    line.erase(line.find_last_not_of(' ') + 1);
}

// The line with the ellipsis after it, characters dropped until it fits.
std::string EndingInEllipsis(std::string line, int width, const TextWidth& measure) {
    TrimEnd(line);
    while (!line.empty() && measure(line + std::string(Ellipsis)) > width) {
        std::size_t start = line.size() - 1;
        while (start > 0 && Continues(line[start])) {
            --start;
        }
        line.erase(start);
        TrimEnd(line);
    }
    return line + std::string(Ellipsis);
}

}  // namespace

std::vector<std::string> BoxLines(std::string_view text, int width, int mostLines, const TextWidth& measure) {
    const std::string shown = Shown(text);
    const std::string_view all(shown);
    const auto most = static_cast<std::size_t>(std::max(mostLines, 1));
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (;;) {
        const std::size_t paragraphEnd = std::min(all.find('\n', at), all.size());
        // The longest run of characters from `at` that fits, and the last
        // space within it.
        std::size_t fits = at;
        std::size_t space = std::string_view::npos;
        while (fits < paragraphEnd) {
            const std::size_t next = CharacterEnd(all, fits);
            if (measure(all.substr(at, next - at)) > width) {
                break;
            }
            if (all[fits] == ' ') {
                space = fits;
            }
            fits = next;
        }
        std::size_t end = fits;
        if (fits < paragraphEnd && space != std::string_view::npos && space > at) {
            end = space;
        } else if (fits == at && fits < paragraphEnd) {
            // Not even one character fits: it goes on a line of its own.
            end = CharacterEnd(all, at);
        }
        std::string line(all.substr(at, end - at));
        TrimEnd(line);
        lines.push_back(std::move(line));
        // The next line starts after the spaces at the break, or with the
        // next paragraph.
        at = end;
        while (at < paragraphEnd && all[at] == ' ') {
            ++at;
        }
        if (at == paragraphEnd) {
            ++at;
        }
        if (at > all.size()) {
            return lines;
        }
        if (lines.size() == most) {
            lines.back() = EndingInEllipsis(lines.back(), width, measure);
            return lines;
        }
    }
}

}  // namespace x11
