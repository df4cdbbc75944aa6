/*
 * Picks the pixel format in which frames are read and puts format codes into words. The pick
 * follows the program's order of preference, not the compositor's: offered XBGR8888 before
 * XRGB8888, it takes XRGB8888.
 */
#include "backends/wayland/ShmFormats.h"

#include <wayland-client-protocol.h>

#include <algorithm>
#include <array>
#include <utility>

namespace wayland {
namespace {

// Those a compositor offers for shared memory, as far as they are seen.
constexpr std::array<std::pair<std::uint32_t, const char*>, 16> Names{{
    {WL_SHM_FORMAT_ARGB8888, "ARGB8888"},
    {WL_SHM_FORMAT_XRGB8888, "XRGB8888"},
    {WL_SHM_FORMAT_ABGR8888, "ABGR8888"},
    {WL_SHM_FORMAT_XBGR8888, "XBGR8888"},
    {WL_SHM_FORMAT_RGBA8888, "RGBA8888"},
    {WL_SHM_FORMAT_RGBX8888, "RGBX8888"},
    {WL_SHM_FORMAT_BGRA8888, "BGRA8888"},
    {WL_SHM_FORMAT_BGRX8888, "BGRX8888"},
    {WL_SHM_FORMAT_RGB565, "RGB565"},
    {WL_SHM_FORMAT_BGR565, "BGR565"},
    {WL_SHM_FORMAT_RGB888, "RGB888"},
    {WL_SHM_FORMAT_BGR888, "BGR888"},
    {WL_SHM_FORMAT_XRGB2101010, "XRGB2101010"},
    {WL_SHM_FORMAT_ARGB2101010, "ARGB2101010"},
    {WL_SHM_FORMAT_XBGR2101010, "XBGR2101010"},
    {WL_SHM_FORMAT_ABGR2101010, "ABGR2101010"},
}};

}  // namespace

// The order decides, since ReadFormat returns the first entry that was offered.
const std::array<std::uint32_t, 4> ReadFormats{WL_SHM_FORMAT_ARGB8888, WL_SHM_FORMAT_XRGB8888, WL_SHM_FORMAT_ABGR8888,
                                               WL_SHM_FORMAT_XBGR8888};

std::optional<std::uint32_t> ReadFormat(const std::vector<std::uint32_t>& offered) {
    for (const std::uint32_t format : ReadFormats) {
        if (std::find(offered.begin(), offered.end(), format) != offered.end()) {
            return format;
        }
    }
    return std::nullopt;
}

// Tells the formats of ReadFormats apart and no others: BGR888, for one, gives false. A swapped
// format added to that list has to be added here too.
bool RedBlueSwapped(std::uint32_t format) {
    return format == WL_SHM_FORMAT_ABGR8888 || format == WL_SHM_FORMAT_XBGR8888;
}

std::string ShmFormatName(std::uint32_t format) {
    for (const auto& [code, name] : Names) {
        if (code == format) {
            return name;
        }
    }
    // Every other format is a DRM fourcc, its characters from the lowest byte up.
    std::string characters;
    // 0x3231564E gives 4E, 56, 31, 32 in turn, which reads "NV12".
    for (int shift = 0; shift < 32; shift += 8) {
        const auto character = static_cast<char>(format >> shift & 0xFFu);
        // One byte outside printable ASCII turns the whole answer into the decimal number, so no
        // control character gets into a message.
        if (character < ' ' || character > '~') {
            return std::to_string(format);
        }
        characters += character;
    }
    return characters;
}

}  // namespace wayland
