#pragma once

#include <X11/Xlib.h>

#include <cstddef>

namespace x11 {

// How the server lays out the pixels of a depth in a ZPixmap image.
struct PixmapFormat {
    int BitsPerPixel = 32;
    int ScanlinePad = 32;

    std::size_t Stride(int width) const {
        return static_cast<std::size_t>((width * BitsPerPixel + ScanlinePad - 1) / ScanlinePad * (ScanlinePad / 8));
    }
};

PixmapFormat PixmapFormatOf(Display* display, int depth);

}  // namespace x11
