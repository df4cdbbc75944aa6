// The shared-memory formats whose frames the ext reader takes: those of one
// 32-bit word a pixel, with red and blue in either order; and what the
// protocol calls a format, for a box that says what a compositor offered.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wayland {

// The formats this program reads, best first: those whose words hold a
// pixel as the mask does (0xAARRGGBB) before those with red and blue swapped.
extern const std::array<std::uint32_t, 4> ReadFormats;

// The first of the offered formats in ReadFormats; none where there is none.
std::optional<std::uint32_t> ReadFormat(const std::vector<std::uint32_t>& offered);

// Whether a word of the format holds red where the mask holds blue.
bool RedBlueSwapped(std::uint32_t format);

inline std::uint32_t SwapRedBlue(std::uint32_t pixel) {
    return (pixel & 0xFF00FF00u) | (pixel >> 16 & 0xFFu) | (pixel & 0xFFu) << 16;
}

// The format's name in wl_shm ("XRGB8888"), its four characters for a
// format without one here, or its number.
std::string ShmFormatName(std::uint32_t format);

}  // namespace wayland
