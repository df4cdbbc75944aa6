// What KWin's ScreenShot2 says of a picture before it writes it into the
// pipe, and whether what came through the pipe is that picture.
#pragma once

#include <systemd/sd-bus.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace kwin {

// QImage's formats that hold a pixel as one 32-bit word 0xAARRGGBB (on a
// little-endian machine the bytes B, G, R, A): RGB32, ARGB32 and
// ARGB32_Premultiplied. A screen's pixels are opaque, so premultiplying
// changes none of them.
inline constexpr std::uint32_t FormatRgb32 = 4;
inline constexpr std::uint32_t FormatArgb32 = 5;
inline constexpr std::uint32_t FormatArgb32Premultiplied = 6;

struct CaptureReply {
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    std::uint32_t Stride = 0;  // bytes from one row to the next
    std::uint32_t Format = 0;  // QImage::Format
};

// Reads the reply's dictionary; keys it does not know are passed over.
// Throws dbus::Error where the reply is not a dictionary of that kind.
CaptureReply ReadCaptureReply(sd_bus_message* reply);

// Why the picture cannot be used, in a few German words; empty where it
// can. bytes is what the pipe held by its end.
std::string Flaw(const CaptureReply& reply, std::size_t bytes);

// The largest picture of a box there can be: the box at the output's scale,
// its rows padded at most to a multiple of RowAlignment bytes.
struct MostPicture {
    static constexpr std::size_t RowAlignment = 64;

    std::size_t Width = 0;
    std::size_t Height = 0;

    std::size_t Stride() const { return (Width * 4 + RowAlignment - 1) / RowAlignment * RowAlignment; }
    std::size_t Bytes() const { return Stride() * Height; }
};

// Why a picture is larger than the most there can be, in a few German
// words; empty where it is not.
std::string Oversize(const CaptureReply& reply, const MostPicture& most);

}  // namespace kwin
