// What the overlay surface shows: the inversion mask's set pixels as the
// inverted screen beneath them, transparent everywhere else.
//
// The surface lies over the very pixels it inverts, so a read of the screen
// there returns its own picture. It therefore reads only pixels it does not
// show yet; a pixel it already shows keeps the picture it has, which is the
// inversion of what lay beneath when it was first shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "backends/mask/InversionMask.h"

namespace wayland {

// Pixels as wl_shm's 32-bit formats lay them: 0xAARRGGBB words, rows of
// Stride words, the first row on top unless BottomUp.
struct PixelRows {
    std::uint32_t* Pixels = nullptr;
    int Width = 0;
    int Height = 0;
    std::size_t Stride = 0;
    bool BottomUp = false;

    std::uint32_t& At(int x, int y) const {
        const int row = BottomUp ? Height - 1 - y : y;
        return Pixels[static_cast<std::size_t>(row) * Stride + static_cast<std::size_t>(x)];
    }
};

class OverlayPicture {
public:
    // screen: the part of the mask the output shows, in the mask's
    // coordinates; scale: the output's pixels along each side of one of them.
    OverlayPicture(mask::Box screen, int scale);

    int Scale() const { return scale_; }
    const mask::Box& Screen() const { return screen_; }

    // The smallest box around the pixels of `changed` that the mask sets and
    // the picture does not show yet: what must be read before Update.
    mask::Box Unread(const mask::InversionMask& mask, const mask::Box& changed) const;

    // Takes the mask's state within `changed`. A pixel it no longer sets
    // leaves the picture; a pixel it newly sets and that lies in `read` shows
    // the inversion of `beneath`, which holds the output's pixels of `read`
    // (scaled to whatever size it has); a newly set pixel outside `read` waits
    // for a later read.
    void Update(const mask::InversionMask& mask, const mask::Box& changed, const mask::Box& read,
                const PixelRows& beneath);

    // Shows nothing, so that the next Update reads every pixel anew.
    void Forget();

    // The smallest box around the pixels shown, in the mask's coordinates.
    const mask::Box& Bounds() const { return bounds_; }

    // Draws Bounds() into target, which is Scale() times its size:
    // opaque where shown, fully transparent elsewhere.
    void Draw(const PixelRows& target) const;

private:
    std::size_t Index(int x, int y) const {
        return static_cast<std::size_t>(y - screen_.Top) * static_cast<std::size_t>(screen_.Width()) +
               static_cast<std::size_t>(x - screen_.Left);
    }
    std::uint32_t& Pixel(int x, int y, int subX, int subY) {
        return pixels_[(static_cast<std::size_t>(y - screen_.Top) * static_cast<std::size_t>(scale_) +
                        static_cast<std::size_t>(subY)) *
                           pixelStride_ +
                       static_cast<std::size_t>(x - screen_.Left) * static_cast<std::size_t>(scale_) +
                       static_cast<std::size_t>(subX)];
    }
    std::uint32_t Pixel(int x, int y, int subX, int subY) const {
        return const_cast<OverlayPicture*>(this)->Pixel(x, y, subX, subY);
    }
    // The bounds again, after pixels within `changed` came or went.
    mask::Box Rebound(const mask::Box& changed) const;

    mask::Box screen_;
    int scale_;
    std::size_t pixelStride_;
    std::vector<std::uint8_t> shown_;     // one a screen pixel
    std::vector<std::uint32_t> pixels_;   // Scale() x Scale() an output pixel, valid where shown
    mask::Box bounds_;
};

}  // namespace wayland
