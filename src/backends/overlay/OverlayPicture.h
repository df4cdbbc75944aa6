// What an overlay shows: the inversion mask's set pixels as the inverted
// screen beneath them, and what lay beneath, as last read.
//
// An overlay lies over the very pixels it inverts, so a read of the screen
// there returns the overlay's own picture, and a compositor that lags behind
// may still show a picture the overlay took off. The picture therefore learns
// from a read only what can be what lies beneath:
// - a pixel it shows keeps what it had (the read shows the overlay itself);
// - a pixel it does not show, read as its own picture would show it (what lay
//   beneath, inverted), keeps what it had (a lagging compositor);
// - every other pixel read is what lies beneath now.
// A picture that stands still is renewed so: the overlay shows nothing for a
// moment (Hide), and a read of the screen then replaces everything, unless
// most of the pixels it showed still read as its picture (the screen does
// not show what lies beneath yet: stale), when the read is to be made again.
//
// Pixels are 32-bit words at the screen's own size (Scale() of them along
// each side of one of the mask's); Invert is the exclusive-or that inverts
// one, and every comparison looks only at those bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "backends/mask/InversionMask.h"
#include "backends/overlay/Reader.h"

namespace overlay {

class OverlayPicture {
public:
    // screen: the part of the mask the overlay covers, in the mask's
    // coordinates; scale: the screen's pixels along each side of one of the
    // mask's; invert: the bits that invert a pixel; opaque: bits every shown
    // pixel carries besides (an alpha channel).
    OverlayPicture(mask::Box screen, int scale, std::uint32_t invert, std::uint32_t opaque = 0);

    const mask::Box& Screen() const { return screen_; }
    int Scale() const { return scale_; }

    // The smallest box around the pixels of `changed` that the mask sets and
    // the picture does not show: what a read must bring before Show can show
    // them.
    mask::Box Unread(const mask::InversionMask& mask, const mask::Box& changed) const;

    // Learns what lies beneath from a read, by the rules above; from the
    // part of it within `asked` only (a reader may read more than it was
    // asked for, and what it was asked for is all a picture needs).
    void Take(const Read& read, const mask::Box& asked);
    void Take(const Read& read) { Take(read, read.Area); }

    // Takes the mask's state within `changed`: a pixel it no longer sets
    // leaves the picture; a pixel it sets is shown once something was read
    // for it, and waits for a read until then.
    void Show(const mask::InversionMask& mask, const mask::Box& changed);

    // For a fresh look: the overlay shows nothing until TakeAfresh.
    void Hide() { hidden_ = true; }
    bool Hidden() const { return hidden_; }
    // The read of a fresh look. False when it is stale and not the last look:
    // nothing is taken, the overlay stays hidden and reads again. At the last
    // look a stale read leaves the picture as it was.
    bool TakeAfresh(const Read& read, bool lastLook);

    // The smallest box around the pixels shown; empty while hidden.
    mask::Box Bounds() const { return hidden_ ? mask::Box{} : bounds_; }
    bool Shown(int x, int y) const { return !hidden_ && shown_.At(x, y); }
    // Calls run(y, left, right) for each run of shown pixels in box.
    template <typename Run>
    void ShownRuns(const mask::Box& box, Run&& run) const {
        if (!hidden_) {
            shown_.Runs(box, run);
        }
    }

    // What Draw leaves where the picture shows nothing.
    enum class Elsewhere { Clear, Beneath };
    // Draws box (within Screen()) into target, which is Scale() times its
    // size: shown pixels inverted and opaque, the rest as `elsewhere` says.
    void Draw(const PixelRows& target, const mask::Box& box, Elsewhere elsewhere) const;

private:
    // Where in beneath_ the words of (x, y) begin in its row subY.
    std::size_t Index(int x, int y, int subY) const {
        return (static_cast<std::size_t>(y - screen_.Top) * static_cast<std::size_t>(scale_) +
                static_cast<std::size_t>(subY)) *
                   stride_ +
               static_cast<std::size_t>(x - screen_.Left) * static_cast<std::size_t>(scale_);
    }
    // Calls pixel(x, y, index, value) for each of the picture's words the
    // read covers within `within`, index its place in beneath_ and value the
    // read's word that covers that place; row(y) before the first of each row.
    template <typename Row, typename Pixel>
    void EachRead(const Read& read, const mask::Box& within, Row&& row, Pixel&& pixel) const;
    static bool Inverted(std::uint32_t value, std::uint32_t beneath, std::uint32_t invert) {
        return ((value ^ beneath) & invert) == invert;
    }

    mask::Box screen_;
    int scale_;
    std::uint32_t invert_;
    std::uint32_t opaque_;
    std::size_t stride_;
    // Masks of the whole mask's size, set only within the screen.
    mask::InversionMask shown_;
    mask::InversionMask known_;
    std::vector<std::uint32_t> beneath_;
    // Take's plan for one row: what a pixel read there does.
    enum class Learns : std::uint8_t { Takes, UnlessItsPicture, Keeps };
    std::vector<Learns> learns_;
    mask::Box bounds_;
    bool hidden_ = false;
};

}  // namespace overlay
