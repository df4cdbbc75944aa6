// The screen's inversions, kept instead of drawn.
//
// Where the program cannot draw on the screen itself (a compositor builds the
// picture from the windows, or the system lets no program draw over the
// others), the whole screen's device context XORs every ellipse into this
// mask, and a screen mode (Mode.h) shows it: every pixel set in the mask
// appears as the inversion of what lies beneath it.
//
// How a mode and the mask work together:
// - The mask is the whole truth: pixel (x, y) is shown inverted exactly when
//   At(x, y). Its ellipse is X's own fill, pixel for pixel, so the screen
//   looks as it would had the ellipses been XORed onto it.
// - Drawing only records. The backend has its mode present the mask once
//   per turn of its event loop, after a handler's drawing is done, so a
//   tick's erase and draw cost one read of the screen and one write.
// - TakeChange gives the box changed since it was last called and starts a
//   new one; Runs walks the set pixels of a box as runs along its rows, for a
//   window's shape or a surface's region.
// - Resize keeps what lies in both sizes, so inversions stay where they are
//   when the screen grows or shrinks.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "backends/mask/Box.h"

namespace mask {

class InversionMask {
public:
    InversionMask() = default;
    InversionMask(int width, int height) { Resize(width, height); }

    int Width() const { return width_; }
    int Height() const { return height_; }
    void Resize(int width, int height);

    bool At(int x, int y) const { return (Word(x, y) >> (x % 64) & 1) != 0; }
    // Sets (or clears) the pixel (x, y), which lies inside the mask.
    void Set(int x, int y, bool set) {
        std::uint64_t& word = Word(x, y);
        const std::uint64_t bit = std::uint64_t{1} << (x % 64);
        if (((word & bit) != 0) != set) {
            word ^= bit;
            changed_ = changed_.United({x, y, x + 1, y + 1});
        }
    }
    // Inverts the ellipse X fills for the rectangle [left, right) x
    // [top, bottom), as far as it lies inside clip and the mask.
    void XorEllipse(int left, int top, int right, int bottom, const Box& clip);
    // Inverts every pixel of the box that lies inside the mask.
    void XorBox(const Box& box);

    Box TakeChange();
    // The smallest box around every set pixel; empty when none is set.
    Box Bounds() const;
    bool Clear() const {
        return std::all_of(bits_.begin(), bits_.end(), [](std::uint64_t word) { return word == 0; });
    }

    // Calls run(y, left, right) for each run [left, right) of set pixels in
    // row y of the box, rows top to bottom, runs left to right.
    template <typename Run>
    void Runs(const Box& box, Run&& run) const {
        const Box inside = box.Intersected({0, 0, width_, height_});
        for (int y = inside.Top; y < inside.Bottom; ++y) {
            int x = inside.Left;
            while (x < inside.Right) {
                x = NextFrom(y, x, true, inside.Right);
                if (x == inside.Right) {
                    break;
                }
                const int end = NextFrom(y, x, false, inside.Right);
                run(y, x, end);
                x = end;
            }
        }
    }

private:
    std::uint64_t& Word(int x, int y) { return bits_[Index(x, y)]; }
    std::uint64_t Word(int x, int y) const { return bits_[Index(x, y)]; }
    std::size_t Index(int x, int y) const {
        return static_cast<std::size_t>(y) * wordsPerRow_ + static_cast<std::size_t>(x / 64);
    }
    // Inverts [left, right) of row y, both already inside the mask.
    void XorSpan(int y, int left, int right);
    // The first column from x on (before end) whose bit is `set`; end if none.
    int NextFrom(int y, int x, bool set, int end) const;

    int width_ = 0;
    int height_ = 0;
    std::size_t wordsPerRow_ = 0;
    std::vector<std::uint64_t> bits_;
    Box changed_;
};

}  // namespace mask
