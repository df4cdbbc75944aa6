/*
 * Keeps in step which mask pixels are shown, which have been read at least once, and the screen
 * words last taken to lie beneath them. A caller asks Unread what is missing, hands the read to
 * Take, lets Show bring the shown pixels in line with the mask, and then calls Draw. A renewal
 * goes from Hide to TakeAfresh and, once that returns true, through Show again, since a fresh read
 * can take pixels out of the picture.
 */
#include "backends/overlay/OverlayPicture.h"

#include <algorithm>

namespace overlay {

// The two masks start at the mask's origin, so mask coordinates address them directly and a
// negative left or top is cut off; beneath_ holds the screen's part alone, reached through Index.
// A screen of {10, 0, 110, 50} at scale 2 has a stride of 200 and 200 * 50 * 2 = 20000 words.
OverlayPicture::OverlayPicture(mask::Box screen, int scale, std::uint32_t invert, std::uint32_t opaque)
    : screen_(screen.Intersected({0, 0, screen.Right, screen.Bottom})),
      scale_(std::max(scale, 1)),
      invert_(invert),
      opaque_(opaque),
      stride_(static_cast<std::size_t>(std::max(screen_.Width(), 0)) * static_cast<std::size_t>(scale_)),
      shown_(std::max(screen_.Right, 0), std::max(screen_.Bottom, 0)),
      known_(std::max(screen_.Right, 0), std::max(screen_.Bottom, 0)),
      beneath_(stride_ * static_cast<std::size_t>(std::max(screen_.Height(), 0)) * static_cast<std::size_t>(scale_)) {}

mask::Box OverlayPicture::Unread(const mask::InversionMask& mask, const mask::Box& changed) const {
    mask::Box unread;
    mask.Runs(changed.Intersected(screen_), [&](int y, int left, int right) {
        // Only the ends of what the run does not show count for the box.
        int first = left;
        int last = right;
        while (first < last && Shown(first, y)) {
            ++first;
        }
        while (last > first && Shown(last - 1, y)) {
            --last;
        }
        // A run from 10 to 20 that is shown below 13 and from 18 on adds 13 to 18. One shown from
        // end to end leaves first equal to last and adds nothing.
        if (first < last) {
            unread = unread.United({first, y, last, y + 1});
        }
    });
    return unread;
}

template <typename Row, typename Pixel>
void OverlayPicture::EachRead(const Read& read, const mask::Box& within, Row&& row, Pixel&& pixel) const {
    const mask::Box area = read.Area.Intersected(screen_).Intersected(within);
    if (area.Empty() || read.Pixels.Width <= 0 || read.Pixels.Height <= 0) {
        return;
    }
    // The read's words are whatever the screen has there; each of the
    // picture's takes the one that covers its place. The scale is copied:
    // to the compiler, a word written meanwhile might be it.
    const int scale = scale_;
    const auto columns = static_cast<std::int64_t>(read.Area.Width()) * scale;
    const auto rows = static_cast<std::int64_t>(read.Area.Height()) * scale;
    // At another size each place is mapped to the read's own: 100 mask pixels at scale 2 make 200
    // columns, and in a read 100 words wide column 7 takes word 7 * 100 / 200 = 3. A place is less
    // than columns or rows, so the result stays inside the read.
    const bool sameSize = columns == read.Pixels.Width && rows == read.Pixels.Height;
    for (int y = area.Top; y < area.Bottom; ++y) {
        row(y);
        for (int subY = 0; subY < scale; ++subY) {
            const std::int64_t placeY = static_cast<std::int64_t>(y - read.Area.Top) * scale + subY;
            const int fromY = static_cast<int>(sameSize ? placeY : placeY * read.Pixels.Height / rows);
            const std::uint32_t* source = &read.Pixels.At(0, fromY);
            std::size_t index = Index(area.Left, y, subY);
            if (sameSize) {
                // Word for word: the common case, kept to a walk along the row.
                const std::uint32_t* from = source + static_cast<std::ptrdiff_t>(area.Left - read.Area.Left) * scale;
                for (int x = area.Left; x < area.Right; ++x) {
                    for (int subX = 0; subX < scale; ++subX) {
                        pixel(x, y, index++, *from++);
                    }
                }
                continue;
            }
            for (int x = area.Left; x < area.Right; ++x) {
                for (int subX = 0; subX < scale; ++subX, ++index) {
                    const std::int64_t placeX = static_cast<std::int64_t>(x - read.Area.Left) * scale + subX;
                    pixel(x, y, index, source[placeX * read.Pixels.Width / columns]);
                }
            }
        }
    }
}

void OverlayPicture::Take(const Read& read, const mask::Box& asked) {
    const mask::Box area = read.Area.Intersected(screen_).Intersected(asked);
    // How each pixel of the row at hand learns from the read, by the rules
    // above, set out run by run once for the row.
    learns_.resize(static_cast<std::size_t>(std::max(area.Width(), 0)));
    const auto mark = [&](int left, int right, Learns how) {
        std::fill(learns_.begin() + (left - area.Left), learns_.begin() + (right - area.Left), how);
    };
    const auto plan = [&](int y) {
        const mask::Box line{area.Left, y, area.Right, y + 1};
        // A later mark overwrites an earlier one, so the order runs from the weakest rule to the
        // strongest. While the picture is hidden ShownRuns reports nothing, and no pixel is marked
        // Keeps.
        mark(area.Left, area.Right, Learns::Takes);
        known_.Runs(line, [&](int, int left, int right) {
            mark(left, right, Learns::UnlessItsPicture);
            ShownRuns({left, y, right, y + 1}, [&](int, int from, int to) { mark(from, to, Learns::Keeps); });
        });
    };
    const std::uint32_t invert = invert_;
    std::uint32_t* const beneathAll = beneath_.data();
    const Learns* const learns = learns_.data();
    EachRead(read, area, plan, [&](int x, int, std::size_t index, std::uint32_t value) {
        const Learns how = learns[x - area.Left];
        std::uint32_t& beneath = beneathAll[index];
        if (how == Learns::Takes || (how == Learns::UnlessItsPicture && !Inverted(value, beneath, invert))) {
            beneath = value;
        }
    });
    // All that was read is known now: the gaps between what was known fill.
    for (int y = area.Top; y < area.Bottom; ++y) {
        int from = area.Left;
        // XorBox flips, so it may get only pixels not yet known: with 3 to 5 known in a row from 0
        // to 10, it gets 0 to 3 and then 5 to 10.
        known_.Runs({area.Left, y, area.Right, y + 1}, [&](int, int left, int right) {
            known_.XorBox({from, y, left, y + 1});
            from = right;
        });
        known_.XorBox({from, y, area.Right, y + 1});
    }
}

void OverlayPicture::Show(const mask::InversionMask& mask, const mask::Box& changed) {
    const mask::Box area = changed.Intersected(screen_);
    for (int y = area.Top; y < area.Bottom; ++y) {
        // The row shows, within the area, what the mask sets and was read.
        const mask::Box row{area.Left, y, area.Right, y + 1};
        // Flipping the shown runs clears the row. Without that, the flips that follow would turn
        // off pixels that were already shown.
        shown_.Runs(row, [&](int, int left, int right) { shown_.XorBox({left, y, right, y + 1}); });
        mask.Runs(row, [&](int, int left, int right) {
            known_.Runs({left, y, right, y + 1}, [&](int, int from, int to) { shown_.XorBox({from, y, to, y + 1}); });
        });
    }
    mask::Box bounds;
    // A pixel shown outside area lay within the old bounds, so this union covers all that can be
    // shown, and the box can shrink as well as grow.
    shown_.Runs(bounds_.United(area), [&](int y, int left, int right) { bounds = bounds.United({left, y, right, y + 1}); });
    bounds_ = bounds;
}

bool OverlayPicture::TakeAfresh(const Read& read, bool lastLook) {
    std::size_t pixels = 0;
    std::size_t stale = 0;
    EachRead(read, read.Area, [](int) {}, [&](int x, int y, std::size_t index, std::uint32_t value) {
        // Asked of shown_ itself, as Shown answers false while hidden_ is set.
        if (shown_.At(x, y)) {
            ++pixels;
            stale += Inverted(value, beneath_[index], invert_) ? 1 : 0;
        }
    });
    // Of 100 words, 51 stale ones refuse the read and 50 let it through; with nothing shown, 0 of
    // 0 passes too.
    if (2 * stale > pixels) {
        if (!lastLook) {
            return false;
        }
        // The screen never came: what lies beneath stays as it was.
        hidden_ = false;
        // With hidden_ cleared first, Take sees the shown pixels again and leaves their words
        // alone.
        Take(read);
        return true;
    }
    hidden_ = false;
    const mask::Box area = read.Area.Intersected(screen_);
    // Taken out before Take, which would otherwise keep their old words. known_ stays set, so a
    // word that still reads as its own inverse keeps what it had. The caller must call Show over
    // this area to bring the pixels back.
    shown_.Runs(area, [&](int y, int left, int right) { shown_.XorBox({left, y, right, y + 1}); });
    Take(read);
    mask::Box bounds;
    shown_.Runs(bounds_, [&](int y, int left, int right) { bounds = bounds.United({left, y, right, y + 1}); });
    bounds_ = bounds;
    return true;
}

void OverlayPicture::Draw(const PixelRows& target, const mask::Box& box, Elsewhere elsewhere) const {
    const mask::Box area = box.Intersected(screen_);
    if (area.Empty()) {
        return;
    }
    const auto columns = static_cast<std::size_t>(area.Width()) * static_cast<std::size_t>(scale_);
    for (int y = area.Top; y < area.Bottom; ++y) {
        for (int subY = 0; subY < scale_; ++subY) {
            // The row as `elsewhere` says, then its shown runs over it.
            const std::uint32_t* beneath = &beneath_[Index(area.Left, y, subY)];
            // target begins at the corner of box, not of area, so a box cut at the screen's edge
            // still lands in its right place.
            std::uint32_t* to = &target.At((area.Left - box.Left) * scale_, (y - box.Top) * scale_ + subY);
            if (elsewhere == Elsewhere::Beneath) {
                std::copy_n(beneath, columns, to);
            } else {
                std::fill_n(to, columns, 0u);
            }
            ShownRuns({area.Left, y, area.Right, y + 1}, [&](int, int left, int right) {
                const auto end = static_cast<std::size_t>(right - area.Left) * static_cast<std::size_t>(scale_);
                for (auto i = static_cast<std::size_t>(left - area.Left) * static_cast<std::size_t>(scale_); i < end;
                     ++i) {
                    // With invert_ 0x00FFFFFF and opaque_ 0xFF000000, 0x00102030 beneath becomes
                    // 0xFFEFDFCF.
                    to[i] = (beneath[i] ^ invert_) | opaque_;
                }
            });
        }
    }
}

}  // namespace overlay
