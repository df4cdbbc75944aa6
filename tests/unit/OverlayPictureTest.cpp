// The Wayland overlay's picture: the mask's pixels as the inversion of what
// lay beneath them, read only where the picture does not show yet.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "backends/mask/InversionMask.h"
#include "backends/wayland/OverlayPicture.h"

namespace {

constexpr std::uint32_t Opaque = 0xFF000000u;

std::uint32_t Ground(int x, int y) {
    return static_cast<std::uint32_t>(x * 7 + y * 131) & 0xFFFFFFu;
}

// The output's pixels of a box, scale x scale each, as a read gives them.
struct Read {
    std::vector<std::uint32_t> pixels;
    wayland::PixelRows rows;
};

Read ReadScreen(const mask::Box& box, int scale, bool bottomUp,
                std::uint32_t (*at)(int, int) = Ground) {
    Read read;
    const int width = box.Width() * scale;
    const int height = box.Height() * scale;
    read.pixels.assign(static_cast<std::size_t>(width * height), 0);
    read.rows = {read.pixels.data(), width, height, static_cast<std::size_t>(width), bottomUp};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            read.rows.At(x, y) = at(box.Left + x / scale, box.Top + y / scale);
        }
    }
    return read;
}

// The picture drawn into a buffer of its bounds.
std::vector<std::uint32_t> Drawn(const wayland::OverlayPicture& picture) {
    const mask::Box& bounds = picture.Bounds();
    const int width = bounds.Width() * picture.Scale();
    const int height = bounds.Height() * picture.Scale();
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height), 0x12345678u);
    picture.Draw({pixels.data(), width, height, static_cast<std::size_t>(width), false});
    return pixels;
}

// One step as the presenter takes it: read what is not shown, then update.
void Take(wayland::OverlayPicture& picture, const mask::InversionMask& mask, const mask::Box& changed,
          std::uint32_t (*at)(int, int) = Ground, bool bottomUp = false) {
    const mask::Box unread = picture.Unread(mask, changed);
    const Read read = ReadScreen(unread, picture.Scale(), bottomUp, at);
    picture.Update(mask, changed, unread, read.rows);
}

}  // namespace

TEST(OverlayPicture, ShowsTheMasksPixelsInvertedAndTransparentElsewhere) {
    for (const bool bottomUp : {false, true}) {
        SCOPED_TRACE(bottomUp ? "rows read bottom up" : "rows read top down");
        mask::InversionMask mask(200, 100);
        wayland::OverlayPicture picture({0, 0, 200, 100}, 1);
        mask.XorEllipse(40, 20, 100, 80, {0, 0, 200, 100});
        Take(picture, mask, mask.TakeChange(), Ground, bottomUp);
        ASSERT_EQ(picture.Bounds(), mask.Bounds());
        const std::vector<std::uint32_t> pixels = Drawn(picture);
        int inverted = 0;
        for (int y = 0; y < 60; ++y) {
            for (int x = 0; x < 60; ++x) {
                const std::uint32_t pixel = pixels[static_cast<std::size_t>(y * 60 + x)];
                if (mask.At(40 + x, 20 + y)) {
                    ASSERT_EQ(pixel, Opaque | (~Ground(40 + x, 20 + y) & 0xFFFFFFu)) << x << "," << y;
                    ++inverted;
                } else {
                    ASSERT_EQ(pixel, 0u) << x << "," << y;
                }
            }
        }
        EXPECT_EQ(inverted, 2815);
    }
}

TEST(OverlayPicture, ReadsOnlyWhatItDoesNotShowAndKeepsWhatItShowedBeneathItself) {
    mask::InversionMask mask(200, 100);
    wayland::OverlayPicture picture({0, 0, 200, 100}, 1);
    mask.XorEllipse(40, 20, 100, 80, {0, 0, 200, 100});
    Take(picture, mask, mask.TakeChange());
    // A tick's step of 10: erased and drawn again, overlapping itself.
    mask.XorEllipse(40, 20, 100, 80, {0, 0, 200, 100});
    mask.XorEllipse(50, 20, 110, 80, {0, 0, 200, 100});
    const mask::Box changed = mask.TakeChange();
    const mask::Box unread = picture.Unread(mask, changed);
    EXPECT_EQ(unread.Right, 110);
    EXPECT_GT(unread.Left, 60) << "the overlap was to be read again";
    // The screen as a read returns it: the picture itself where the old disc
    // is shown, the ground elsewhere.
    static mask::InversionMask oldDisc(200, 100);
    oldDisc.XorEllipse(40, 20, 100, 80, {0, 0, 200, 100});
    const auto screen = [](int x, int y) { return oldDisc.At(x, y) ? ~Ground(x, y) & 0xFFFFFFu : Ground(x, y); };
    const Read read = ReadScreen(unread, 1, false, screen);
    picture.Update(mask, changed, unread, read.rows);
    const std::vector<std::uint32_t> pixels = Drawn(picture);
    ASSERT_EQ(picture.Bounds(), (mask::Box{50, 20, 110, 80}));
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 60; ++x) {
            const std::uint32_t pixel = pixels[static_cast<std::size_t>(y * 60 + x)];
            const std::uint32_t expected = mask.At(50 + x, 20 + y) ? Opaque | (~Ground(50 + x, 20 + y) & 0xFFFFFFu) : 0u;
            ASSERT_EQ(pixel, expected) << x << "," << y;
        }
    }
}

TEST(OverlayPicture, ALaterReadFillsWhatAnEarlierOneLeftOutAForgottenPictureIsReadAgainAndAClearedMaskLeavesNothing) {
    mask::InversionMask mask(200, 100);
    wayland::OverlayPicture picture({0, 0, 200, 100}, 1);
    mask.XorEllipse(40, 20, 100, 80, {0, 0, 200, 100});
    const mask::Box changed = mask.TakeChange();
    // A read of the left half only: the right half waits.
    const mask::Box left{40, 20, 70, 80};
    const Read read = ReadScreen(left, 1, false);
    picture.Update(mask, changed, left, read.rows);
    EXPECT_EQ(picture.Bounds().Right, 70);
    EXPECT_EQ(picture.Unread(mask, changed).Left, 70);
    Take(picture, mask, changed);
    EXPECT_EQ(picture.Bounds(), mask.Bounds());

    // Forgotten, as for a fresh look at a still disc: all is read again.
    picture.Forget();
    EXPECT_TRUE(picture.Bounds().Empty());
    EXPECT_EQ(picture.Unread(mask, mask.Bounds()), mask.Bounds());
    Take(picture, mask, mask.Bounds());
    EXPECT_EQ(picture.Bounds(), mask.Bounds());

    mask.XorEllipse(40, 20, 100, 80, {0, 0, 200, 100});
    Take(picture, mask, mask.TakeChange());
    EXPECT_TRUE(picture.Bounds().Empty());
}

TEST(OverlayPicture, OnADoubledOutputEachPixelCoversTwoByTwoOfTheOutputsOwn) {
    mask::InversionMask mask(100, 100);
    // The screen is a part of the mask away from its origin, as a monitor
    // right of another is.
    wayland::OverlayPicture picture({50, 0, 100, 100}, 2);
    mask.XorEllipse(60, 10, 64, 14, {50, 0, 100, 100});
    const mask::Box changed = mask.TakeChange();
    const mask::Box unread = picture.Unread(mask, changed);
    // The output's own pixels differ within each of Xwayland's.
    Read read;
    read.pixels.resize(static_cast<std::size_t>(unread.Width() * 2 * unread.Height() * 2));
    read.rows = {read.pixels.data(), unread.Width() * 2, unread.Height() * 2,
                 static_cast<std::size_t>(unread.Width() * 2), false};
    for (int y = 0; y < read.rows.Height; ++y) {
        for (int x = 0; x < read.rows.Width; ++x) {
            read.rows.At(x, y) = static_cast<std::uint32_t>(y * 1000 + x);
        }
    }
    picture.Update(mask, changed, unread, read.rows);
    const mask::Box& bounds = picture.Bounds();
    const std::vector<std::uint32_t> pixels = Drawn(picture);
    const int width = bounds.Width() * 2;
    for (int y = 0; y < bounds.Height() * 2; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool set = mask.At(bounds.Left + x / 2, bounds.Top + y / 2);
            const int readX = (bounds.Left - unread.Left) * 2 + x;
            const int readY = (bounds.Top - unread.Top) * 2 + y;
            const std::uint32_t expected =
                set ? Opaque | (~static_cast<std::uint32_t>(readY * 1000 + readX) & 0xFFFFFFu) : 0u;
            ASSERT_EQ(pixels[static_cast<std::size_t>(y * width + x)], expected) << x << "," << y;
        }
    }
}
