/*
 * Keeps a copy of the screen's own pixels and makes the inverted picture from it. Unread gives the
 * box whose pixels must be read from the screen, Take stores such a read, Show settles which mask
 * pixels appear, and Draw writes the result. They share beneath_ for the stored words, known_ for
 * the pixels that have them, and shown_ for the pixels drawn inverted, with bounds_ around these.
 * TakeAfresh replaces stored pixels with a new read once it no longer looks inverted.
 */
#include "backends/mask/OverlayPicture.h"

#include <algorithm>

namespace mask {
namespace {

// XorBox flips, so the bit is compared first: setting one that is already set must leave it alone.
void Set(InversionMask& bits, int x, int y, bool set) {
    if (bits.At(x, y) != set) {
        bits.XorBox({x, y, x + 1, y + 1});
    }
}

}  // namespace

// Negative coordinates are cut off, and a scale below 1 counts as 1. Each pixel owns scale_ x
// scale_ words: a 100 x 50 screen at scale 2 has a stride_ of 200 and 20000 words in beneath_. The
// sizes are computed from screen_, scale_ and stride_, so these must be declared ahead of the
// members that use them.
OverlayPicture::OverlayPicture(Box screen, int scale, std::uint32_t invert, std::uint32_t opaque)
    : screen_(screen.Intersected({0, 0, screen.Right, screen.Bottom})),
      scale_(std::max(scale, 1)),
      invert_(invert),
      opaque_(opaque),
      stride_(static_cast<std::size_t>(std::max(screen_.Width(), 0)) * static_cast<std::size_t>(scale_)),
      shown_(std::max(screen_.Right, 0), std::max(screen_.Bottom, 0)),
      known_(std::max(screen_.Right, 0), std::max(screen_.Bottom, 0)),
      beneath_(stride_ * static_cast<std::size_t>(std::max(screen_.Height(), 0)) * static_cast<std::size_t>(scale_)) {}

// A pixel already shown is left out, because the screen holds its inversion there and not what
// lies beneath; while hidden_ is set, that exception falls away. The result is one bounding box,
// so it can also cover shown pixels, which Take has to sort out.
Box OverlayPicture::Unread(const InversionMask& mask, const Box& changed) const {
    Box unread;
    mask.Runs(changed.Intersected(screen_), [&](int y, int left, int right) {
        for (int x = left; x < right; ++x) {
            if (hidden_ || !shown_.At(x, y)) {
                unread = unread.United({x, y, x + 1, y + 1});
            }
        }
    });
    return unread;
}

template <typename Pixel>
void OverlayPicture::EachRead(const Read& read, Pixel&& pixel) const {
    const Box area = read.Area.Intersected(screen_);
    if (area.Empty() || read.Pixels.Width <= 0 || read.Pixels.Height <= 0) {
        return;
    }
    // The read's words are whatever the screen has there; each of the
    // picture's takes the one that covers its place.
    const auto columns = static_cast<std::int64_t>(read.Area.Width()) * scale_;
    const auto rows = static_cast<std::int64_t>(read.Area.Height()) * scale_;
    const bool sameSize = columns == read.Pixels.Width && rows == read.Pixels.Height;
    for (int y = area.Top; y < area.Bottom; ++y) {
        for (int subY = 0; subY < scale_; ++subY) {
            // Places count from the read's own corner, not from the clipped area's, or a read
            // reaching past the screen would be shifted. If the sizes differ, the place is scaled:
            // with 4 columns and a read 8 wide, place 3 takes word 3 * 8 / 4 = 6. The last place
            // is one less than the count, so the index stays inside the read.
            const std::int64_t placeY = static_cast<std::int64_t>(y - read.Area.Top) * scale_ + subY;
            const int fromY = static_cast<int>(sameSize ? placeY : placeY * read.Pixels.Height / rows);
            for (int x = area.Left; x < area.Right; ++x) {
                for (int subX = 0; subX < scale_; ++subX) {
                    const std::int64_t placeX = static_cast<std::int64_t>(x - read.Area.Left) * scale_ + subX;
                    const int fromX = static_cast<int>(sameSize ? placeX : placeX * read.Pixels.Width / columns);
                    pixel(x, y, subX, subY, read.Pixels.At(fromX, fromY));
                }
            }
        }
    }
}

void OverlayPicture::Take(const Read& read) {
    // A known pixel that is shown keeps its stored words. A known one that is not shown takes the
    // new value, unless that value is the inversion of the stored one, as a drawing still on the
    // screen would give.
    const auto keep = [this](int x, int y) { return !hidden_ && shown_.At(x, y); };
    EachRead(read, [&](int x, int y, int subX, int subY, std::uint32_t value) {
        std::uint32_t& beneath = beneath_[Index(x, y, subX, subY)];
        if (!Known(x, y)) {
            beneath = value;
        } else if (!keep(x, y) && !Inverted(value, beneath)) {
            beneath = value;
        }
    });
    // Marked only after the whole pass: a pixel has several words at scale 2 and above, and
    // marking it at the first would make the others count as known before they were stored.
    const Box area = read.Area.Intersected(screen_);
    for (int y = area.Top; y < area.Bottom; ++y) {
        for (int x = area.Left; x < area.Right; ++x) {
            Set(known_, x, y, true);
        }
    }
}

void OverlayPicture::Show(const InversionMask& mask, const Box& changed) {
    const Box area = changed.Intersected(screen_);
    for (int y = area.Top; y < area.Bottom; ++y) {
        for (int x = area.Left; x < area.Right; ++x) {
            // A mask pixel whose ground has not been read stays undrawn, since there is nothing to
            // invert yet.
            Set(shown_, x, y, mask.At(x, y) && Known(x, y));
        }
    }
    // Shown pixels can lie only in the old bounds or the area just set, so searching both is
    // enough, and the bounds shrink when pixels go out.
    Box bounds;
    shown_.Runs(bounds_.United(area), [&](int y, int left, int right) { bounds = bounds.United({left, y, right, y + 1}); });
    bounds_ = bounds;
}

bool OverlayPicture::TakeAfresh(const Read& read, bool lastLook) {
    std::size_t pixels = 0;
    std::size_t stale = 0;
    EachRead(read, [&](int x, int y, int subX, int subY, std::uint32_t value) {
        if (shown_.At(x, y)) {
            ++pixels;
            stale += Inverted(value, beneath_[Index(x, y, subX, subY)]) ? 1 : 0;
        }
    });
    // More than half of the shown words still inverted means the read caught the old picture: 3 of
    // 5 is stale, 2 of 4 is not, and with nothing shown the read is accepted. Returning false
    // leaves all state untouched for another try.
    if (2 * stale > pixels) {
        if (!lastLook) {
            return false;
        }
        // The screen never came: what lies beneath stays as it was.
        hidden_ = false;
        // The shown bits are still set and hidden_ is now clear, so Take keeps the stored words of
        // these pixels.
        Take(read);
        return true;
    }
    hidden_ = false;
    const Box area = read.Area.Intersected(screen_);
    // Flipping each run of set bits clears it. This must precede Take, which would otherwise keep
    // the old words there; a later Show sets the bits again.
    shown_.Runs(area, [&](int y, int left, int right) { shown_.XorBox({left, y, right, y + 1}); });
    Take(read);
    Box bounds;
    shown_.Runs(bounds_, [&](int y, int left, int right) { bounds = bounds.United({left, y, right, y + 1}); });
    bounds_ = bounds;
    return true;
}

void OverlayPicture::Draw(const PixelRows& target, const Box& box, Elsewhere elsewhere) const {
    const Box area = box.Intersected(screen_);
    for (int y = area.Top; y < area.Bottom; ++y) {
        for (int subY = 0; subY < scale_; ++subY) {
            // The target's origin is the corner of box, not of the clipped area; the parts of box
            // off the screen are not written.
            const int targetY = (y - box.Top) * scale_ + subY;
            for (int x = area.Left; x < area.Right; ++x) {
                const bool shown = Shown(x, y);
                const std::uint32_t* beneath = &beneath_[Index(x, y, 0, subY)];
                std::uint32_t* to = &target.At((x - box.Left) * scale_, targetY);
                for (int subX = 0; subX < scale_; ++subX) {
                    if (shown) {
                        // The opaque bits are set after the inversion, so that it cannot clear
                        // them: 0x00112233 with invert_ 0x00FFFFFF and opaque_ 0xFF000000 gives
                        // 0xFFEEDDCC.
                        to[subX] = (beneath[subX] ^ invert_) | opaque_;
                    } else {
                        to[subX] = elsewhere == Elsewhere::Beneath ? beneath[subX] : 0;
                    }
                }
            }
        }
    }
}

}  // namespace mask
