// Where a compositor's capture keeps the pixels of what an output shows: the
// buffer holds the picture with the output's transform applied (a rotated
// output's buffer is its picture turned as its panel scans it out).
#pragma once

#include <cstdint>

namespace wayland {

struct BufferPoint {
    int X = 0;
    int Y = 0;
    friend bool operator==(const BufferPoint&, const BufferPoint&) = default;
};

// Whether the transform (a wl_output.transform) turns the picture by a
// quarter, so that the buffer's width is the picture's height.
bool TurnsQuarter(std::uint32_t transform);

// The buffer's pixel holding the picture's pixel (x, y), for a picture of
// width x height as the output shows it.
BufferPoint InBuffer(std::uint32_t transform, int width, int height, int x, int y);

}  // namespace wayland
