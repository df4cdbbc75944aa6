/*
 * Keeps, for each screen pixel, whether it is shown and its inverted colours at the output's
 * scale. Unread tells what has to be read, Update takes the mask and that read, and Draw writes
 * the shown pixels into a buffer. The flags in shown_ decide everything: colours in pixels_ count
 * only where the flag is set, and bounds_ encloses the set flags so that Forget and Draw can skip
 * the rest.
 */
#include "backends/wayland/OverlayPicture.h"

#include <algorithm>

namespace wayland {
namespace {

constexpr std::uint32_t Opaque = 0xFF000000u;
constexpr std::uint32_t Colour = 0x00FFFFFFu;

}  // namespace

// A scale below 1 counts as 1, and a negative side as 0. A 1920 x 1080 screen at scale 2 gets
// 2073600 flags, 8294400 colours and a pixelStride_ of 3840.
OverlayPicture::OverlayPicture(mask::Box screen, int scale)
    : screen_(screen),
      scale_(std::max(scale, 1)),
      pixelStride_(static_cast<std::size_t>(std::max(screen.Width(), 0)) * static_cast<std::size_t>(scale_)),
      shown_(static_cast<std::size_t>(std::max(screen.Width(), 0)) * static_cast<std::size_t>(std::max(screen.Height(), 0))),
      pixels_(shown_.size() * static_cast<std::size_t>(scale_) * static_cast<std::size_t>(scale_)) {}

// Clipping to the screen comes first, because Index has no bounds check of its own.
mask::Box OverlayPicture::Unread(const mask::InversionMask& mask, const mask::Box& changed) const {
    mask::Box unread;
    mask.Runs(changed.Intersected(screen_), [&](int y, int left, int right) {
        for (int x = left; x < right; ++x) {
            if (shown_[Index(x, y)] == 0) {
                unread = unread.United({x, y, x + 1, y + 1});
            }
        }
    });
    return unread;
}

// Pixels the mask has dropped are cleared even where nothing was read, so an empty `read` still
// serves to take pixels away.
void OverlayPicture::Update(const mask::InversionMask& mask, const mask::Box& changed, const mask::Box& read,
                            const PixelRows& beneath) {
    const mask::Box area = changed.Intersected(screen_);
    const mask::Box readable = read.Intersected(area);
    // The output's pixels of `read` are beneath.Width() x beneath.Height();
    // each of the picture's pixels takes the one that covers its place.
    const auto columns = static_cast<std::int64_t>(read.Width()) * scale_;
    // An empty `read` can make rows or columns 0, but then no pixel is readable and the divisions
    // below are not reached.
    const auto rows = static_cast<std::int64_t>(read.Height()) * scale_;
    for (int y = area.Top; y < area.Bottom; ++y) {
        for (int x = area.Left; x < area.Right; ++x) {
            std::uint8_t& shown = shown_[Index(x, y)];
            if (!mask.At(x, y)) {
                shown = 0;
                continue;
            }
            // A shown pixel is left alone: a read there may hold the overlay's own picture, and
            // inverting that would bring back the original colours.
            if (shown != 0 || x < readable.Left || x >= readable.Right || y < readable.Top || y >= readable.Bottom) {
                continue;
            }
            for (int subY = 0; subY < scale_; ++subY) {
                const auto fromY = static_cast<int>((static_cast<std::int64_t>(y - read.Top) * scale_ + subY) *
                                                    beneath.Height / rows);
                // With a read 100 wide at scale 2, columns is 200; the second subpixel of the
                // pixel 10 from the left is 21, which takes column 15 of a `beneath` 150 wide.
                for (int subX = 0; subX < scale_; ++subX) {
                    const auto fromX = static_cast<int>((static_cast<std::int64_t>(x - read.Left) * scale_ + subX) *
                                                        beneath.Width / columns);
                    // The alpha read is ignored: 0x00112233 becomes 0xFFEEDDCC.
                    Pixel(x, y, subX, subY) = Opaque | (~beneath.At(fromX, fromY) & Colour);
                }
            }
            shown = 1;
        }
    }
    bounds_ = Rebound(area);
}

// Clearing within bounds_ is enough, since no flag is set outside it. The colours stay behind but
// are not used without their flags.
void OverlayPicture::Forget() {
    for (int y = bounds_.Top; y < bounds_.Bottom; ++y) {
        std::fill_n(shown_.begin() + static_cast<std::ptrdiff_t>(Index(bounds_.Left, y)), bounds_.Width(), 0);
    }
    bounds_ = {};
}

// Set flags can lie only in the old bounds or in `changed`, so their union is all that needs
// scanning. The result can shrink as well as grow.
mask::Box OverlayPicture::Rebound(const mask::Box& changed) const {
    const mask::Box scan = bounds_.United(changed);
    mask::Box bounds;
    for (int y = scan.Top; y < scan.Bottom; ++y) {
        const std::uint8_t* row = shown_.data() + Index(scan.Left, y);
        const std::uint8_t* end = row + scan.Width();
        const std::uint8_t* first = std::find(row, end, 1);
        if (first == end) {
            continue;
        }
        // The search from the right needs no lower limit, because a set flag was found in this
        // row.
        const std::uint8_t* last = end - 1;
        while (*last == 0) {
            --last;
        }
        bounds = bounds.United({scan.Left + static_cast<int>(first - row), y,
                                scan.Left + static_cast<int>(last - row) + 1, y + 1});
    }
    return bounds;
}

// Every pixel of the bounds is written, the hidden ones as 0, so whatever the target held before
// does not show through.
void OverlayPicture::Draw(const PixelRows& target) const {
    for (int y = bounds_.Top; y < bounds_.Bottom; ++y) {
        for (int subY = 0; subY < scale_; ++subY) {
            const int targetY = (y - bounds_.Top) * scale_ + subY;
            for (int x = bounds_.Left; x < bounds_.Right; ++x) {
                const bool shown = shown_[Index(x, y)] != 0;
                for (int subX = 0; subX < scale_; ++subX) {
                    target.At((x - bounds_.Left) * scale_ + subX, targetY) = shown ? Pixel(x, y, subX, subY) : 0;
                }
            }
        }
    }
}

}  // namespace wayland
