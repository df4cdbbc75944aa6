/*
 * Keeps the inversions as a bitmap, 64 pixels to a word with the lowest bit leftmost, each row
 * starting on a word of its own. XorEllipse and XorBox cut their shapes to the mask and pass them
 * row by row to XorSpan, which flips the bits and widens changed_, the box that TakeChange hands
 * out and empties. Bounds and NextFrom search by words, not pixels. Bounds relies on the spare
 * bits past the width in a row's last word being clear, which the clipping and Resize ensure.
 */
#include "backends/mask/InversionMask.h"

#include <algorithm>
#include <bit>

namespace mask {
namespace {

// X fills an ellipse row by row with an exact integer walk along its edge,
// from the middle rows outwards; the steps here are that walk, so the mask
// holds the very pixels a fill of the root window would invert.
template <typename Span>
void FillEllipseRows(int left, int top, int width, int height, Span&& span) {
    // y counts down to 0, so the rows come in pairs from the top and bottom edges towards the
    // middle while the half width x only grows. A 4 x 4 ellipse at (0, 0) gets 1, 3, 4 and 3
    // pixels in rows 0 to 3, starting at columns 2, 1, 0 and 1.
    std::int64_t y = height >> 1;
    const std::int64_t dy = height & 1;
    const std::int64_t yOrigin = top + y;
    std::int64_t dx = width & 1;
    const std::int64_t xOrigin = left + (width >> 1) + dx;
    dx = 1 - dx;
    std::int64_t ym = 0;
    std::int64_t xm = 0;
    std::int64_t yk = 0;
    std::int64_t xk = 0;
    std::int64_t e = 0;
    // In a circle the squared width and height cancel out, so the plain factor 8 serves both axes.
    if (width == height) {
        ym = 8;
        xm = 8;
        yk = y << 3;
        if (dx == 0) {
            e = -1;
        } else {
            ++y;
            yk += 4;
            xk = -4;
            e = -(y << 3);
        }
    } else {
        // Needs 64 bits: for a width of 65535 this is already about 34 billion.
        ym = (std::int64_t{width} * width) << 3;
        xm = (std::int64_t{height} * height) << 3;
        yk = y * ym;
        if (dy == 0) {
            yk -= ym >> 1;
        }
        if (dx == 0) {
            e = -(xm >> 3);
        } else {
            ++y;
            yk += ym;
            xk = -(xm >> 1);
            e = xk - yk;
        }
    }
    std::int64_t x = 0;
    while (y > 0) {
        e += yk;
        while (e >= 0) {
            ++x;
            xk -= xm;
            e += xk;
        }
        --y;
        yk -= ym;
        std::int64_t spanWidth = (x << 1) + dx;
        // e equals xk when e was exactly 0 before the last step: the outermost column lies on the
        // edge itself. The left such pixel counts, the right one does not, so a 4 x 4 ellipse's
        // middle row shrinks from 5 to 4.
        if (e == xk && spanWidth > 1) {
            --spanWidth;
        }
        if (spanWidth > 0) {
            span(yOrigin - y, xOrigin - x, spanWidth);
            // With an even height the middle row is its own mirror, and a second XOR would erase
            // it. A single pixel exactly on the edge is drawn at the top only.
            if (y + dy != 0 && (spanWidth > 1 || e != xk)) {
                span(yOrigin + y + dy, xOrigin - x, spanWidth);
            }
        }
    }
}

// Bits(3, 6) is 56, binary 111000. A shift by 64 is undefined, so to == 64 needs its own case.
std::uint64_t Bits(int from, int to) {
    // The bits [from, to) of a word, 0 <= from < to <= 64.
    const std::uint64_t upTo = to == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << to) - 1;
    return upTo & ~((std::uint64_t{1} << from) - 1);
}

}  // namespace

void InversionMask::Resize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    const std::size_t wordsPerRow = (static_cast<std::size_t>(width) + 63) / 64;
    std::vector<std::uint64_t> bits(wordsPerRow * static_cast<std::size_t>(height), 0);
    const int keptRows = std::min(height, height_);
    const std::size_t keptWords = std::min(wordsPerRow, wordsPerRow_);
    for (int y = 0; y < keptRows; ++y) {
        std::copy_n(bits_.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * wordsPerRow_),
                    keptWords, bits.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * wordsPerRow));
        // A narrower mask drops the columns beyond its width.
        if (width % 64 != 0 && keptWords == wordsPerRow) {
            // For a width of 100 the second word keeps 36 bits. Stale bits beyond them would count
            // in Bounds and Clear and reappear when the mask widens.
            bits[static_cast<std::size_t>(y) * wordsPerRow + wordsPerRow - 1] &= Bits(0, width % 64);
        }
    }
    bits_ = std::move(bits);
    wordsPerRow_ = wordsPerRow;
    width_ = width;
    height_ = height;
    changed_ = changed_.Intersected({0, 0, width_, height_});
}

// changed_ takes in the span even if the flip restores an earlier state, so it tells what was
// touched, not what differs.
void InversionMask::XorSpan(int y, int left, int right) {
    changed_ = changed_.United({left, y, right, y + 1});
    int x = left;
    while (x < right) {
        // Cuts the span at word borders: [60, 130) becomes [60, 64), [64, 128) and [128, 130).
        const int wordEnd = std::min(right, (x / 64 + 1) * 64);
        Word(x, y) ^= Bits(x % 64, wordEnd - x / 64 * 64);
        x = wordEnd;
    }
}

void InversionMask::XorEllipse(int left, int top, int right, int bottom, const Box& clip) {
    const std::int64_t width = std::int64_t{right} - left;
    const std::int64_t height = std::int64_t{bottom} - top;
    const Box inside = clip.Intersected({0, 0, width_, height_});
    // X takes an arc's size in 16 bits; larger rectangles are never drawn.
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535 || inside.Empty()) {
        return;
    }
    FillEllipseRows(left, top, static_cast<int>(width), static_cast<int>(height),
                    [&](std::int64_t y, std::int64_t x, std::int64_t length) {
                        if (y < inside.Top || y >= inside.Bottom) {
                            return;
                        }
                        // The ellipse is walked whole and only its spans are cut, so clipping does
                        // not alter its shape. Narrowing to int waits until the ends are clamped.
                        const auto from = static_cast<int>(std::max<std::int64_t>(x, inside.Left));
                        const auto to = static_cast<int>(std::min<std::int64_t>(x + length, inside.Right));
                        if (from < to) {
                            XorSpan(static_cast<int>(y), from, to);
                        }
                    });
}

void InversionMask::XorBox(const Box& box) {
    const Box inside = box.Intersected({0, 0, width_, height_});
    for (int y = inside.Top; y < inside.Bottom; ++y) {
        XorSpan(y, inside.Left, inside.Right);
    }
}

Box InversionMask::TakeChange() {
    const Box changed = changed_;
    changed_ = {};
    return changed;
}

Box InversionMask::Bounds() const {
    Box bounds;
    for (int y = 0; y < height_; ++y) {
        const std::uint64_t* row = bits_.data() + static_cast<std::size_t>(y) * wordsPerRow_;
        const std::uint64_t* first = std::find_if(row, row + wordsPerRow_, [](std::uint64_t w) { return w != 0; });
        if (first == row + wordsPerRow_) {
            continue;
        }
        const std::uint64_t* last = row + wordsPerRow_ - 1;
        // Stops without a bounds check, because the search above found a word that is not zero.
        while (*last == 0) {
            --last;
        }
        // For set pixels [70, 130), the first word is 1 with 6 zeros below, giving 64 + 6 = 70;
        // the last is 2 with 62 zeros above, giving 128 + 64 - 62 = 130.
        const int left = static_cast<int>(first - row) * 64 + std::countr_zero(*first);
        const int right = static_cast<int>(last - row) * 64 + 64 - std::countl_zero(*last);
        bounds = bounds.United({left, y, right, y + 1});
    }
    return bounds;
}

int InversionMask::NextFrom(int y, int x, bool set, int end) const {
    while (x < end) {
        std::uint64_t word = Word(x, y);
        if (!set) {
            word = ~word;
        }
        // Drops the columns before x. From the second word on x is a multiple of 64 and nothing is
        // dropped.
        word &= ~((std::uint64_t{1} << (x % 64)) - 1);
        if (word != 0) {
            // The match may lie past end, as when the spare bits after the width read as clear
            // pixels, hence the limit.
            return std::min(end, x / 64 * 64 + std::countr_zero(word));
        }
        x = (x / 64 + 1) * 64;
    }
    return end;
}

}  // namespace mask
