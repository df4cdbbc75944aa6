// The overlay's picture of what lies beneath: the mask's pixels as the
// inversion of what lay beneath them, kept where a read shows the overlay
// itself or a compositor's stale frame, renewed by a fresh look.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "backends/mask/InversionMask.h"
#include "backends/overlay/OverlayPicture.h"

namespace {

constexpr std::uint32_t Opaque = 0xFF000000u;
constexpr std::uint32_t Colour = 0x00FFFFFFu;

std::uint32_t Ground(int x, int y) {
    return static_cast<std::uint32_t>(x * 7 + y * 131) & Colour;
}

// The screen's pixels of a box, scale x scale each, as a read gives them.
struct ScreenRead {
    std::vector<std::uint32_t> pixels;
    overlay::Read read;
};

ScreenRead ReadScreen(const mask::Box& box, int scale, bool bottomUp = false,
                      const std::function<std::uint32_t(int, int)>& at = Ground) {
    ScreenRead screen;
    const int width = box.Width() * scale;
    const int height = box.Height() * scale;
    screen.pixels.assign(static_cast<std::size_t>(width * height), 0);
    screen.read = {box, {screen.pixels.data(), width, height, static_cast<std::size_t>(width), bottomUp}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            screen.read.Pixels.At(x, y) = at(box.Left + x / scale, box.Top + y / scale);
        }
    }
    return screen;
}

// A Wayland surface's picture: 32-bit ARGB, clear where nothing is shown.
overlay::OverlayPicture Surface(mask::Box screen, int scale = 1) {
    return overlay::OverlayPicture(screen, scale, Colour, Opaque);
}

std::vector<std::uint32_t> Drawn(
    const overlay::OverlayPicture& picture, const mask::Box& box,
    overlay::OverlayPicture::Elsewhere elsewhere = overlay::OverlayPicture::Elsewhere::Clear) {
    const int width = box.Width() * picture.Scale();
    const int height = box.Height() * picture.Scale();
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height), 0x12345678u);
    picture.Draw({pixels.data(), width, height, static_cast<std::size_t>(width), false}, box, elsewhere);
    return pixels;
}

// One step as an overlay takes it: read what is not shown, take it, show.
void Step(overlay::OverlayPicture& picture, const mask::InversionMask& mask, const mask::Box& changed,
          const std::function<std::uint32_t(int, int)>& at = Ground, bool bottomUp = false) {
    const ScreenRead screen = ReadScreen(picture.Unread(mask, changed), picture.Scale(), bottomUp, at);
    picture.Take(screen.read);
    picture.Show(mask, changed);
}

const mask::Box Whole{0, 0, 200, 100};

}  // namespace

TEST(OverlayPicture, ShowsTheMasksPixelsInvertedAndClearOrWhatLiesBeneathElsewhere) {
    for (const bool bottomUp : {false, true}) {
        SCOPED_TRACE(bottomUp ? "rows read bottom up" : "rows read top down");
        mask::InversionMask mask(200, 100);
        overlay::OverlayPicture picture = Surface(Whole);
        mask.XorEllipse(40, 20, 100, 80, Whole);
        Step(picture, mask, mask.TakeChange(), Ground, bottomUp);
        ASSERT_EQ(picture.Bounds(), mask.Bounds());
        const std::vector<std::uint32_t> clear = Drawn(picture, picture.Bounds());
        const std::vector<std::uint32_t> beneath =
            Drawn(picture, picture.Bounds(), overlay::OverlayPicture::Elsewhere::Beneath);
        int inverted = 0;
        for (int y = 0; y < 60; ++y) {
            for (int x = 0; x < 60; ++x) {
                const auto at = static_cast<std::size_t>(y * 60 + x);
                if (mask.At(40 + x, 20 + y)) {
                    ASSERT_EQ(clear[at], Opaque | (~Ground(40 + x, 20 + y) & Colour)) << x << "," << y;
                    ASSERT_EQ(beneath[at], clear[at]);
                    ++inverted;
                } else {
                    ASSERT_EQ(clear[at], 0u) << x << "," << y;
                    ASSERT_EQ(beneath[at], Ground(40 + x, 20 + y)) << x << "," << y;
                }
            }
        }
        EXPECT_EQ(inverted, 2815);
    }
}

TEST(OverlayPicture, ReadsOnlyWhatItDoesNotShowAndKeepsWhatItShowedBeneathItself) {
    mask::InversionMask mask(200, 100);
    overlay::OverlayPicture picture = Surface(Whole);
    mask.XorEllipse(40, 20, 100, 80, Whole);
    Step(picture, mask, mask.TakeChange());
    // A tick's step of 10: erased and drawn again, overlapping itself.
    mask.XorEllipse(40, 20, 100, 80, Whole);
    mask.XorEllipse(50, 20, 110, 80, Whole);
    const mask::Box changed = mask.TakeChange();
    const mask::Box unread = picture.Unread(mask, changed);
    EXPECT_EQ(unread.Right, 110);
    EXPECT_GT(unread.Left, 60) << "the overlap was to be read again";
    // The whole change read as the screen gives it: the picture itself where
    // the old disc is shown, the ground elsewhere.
    mask::InversionMask oldDisc(200, 100);
    oldDisc.XorEllipse(40, 20, 100, 80, Whole);
    const ScreenRead screen = ReadScreen(changed, 1, false, [&](int x, int y) {
        return oldDisc.At(x, y) ? Opaque | (~Ground(x, y) & Colour) : Ground(x, y);
    });
    picture.Take(screen.read);
    picture.Show(mask, changed);
    ASSERT_EQ(picture.Bounds(), (mask::Box{50, 20, 110, 80}));
    const std::vector<std::uint32_t> pixels = Drawn(picture, picture.Bounds());
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 60; ++x) {
            const std::uint32_t expected = mask.At(50 + x, 20 + y) ? Opaque | (~Ground(50 + x, 20 + y) & Colour) : 0u;
            ASSERT_EQ(pixels[static_cast<std::size_t>(y * 60 + x)], expected) << x << "," << y;
        }
    }
}

TEST(OverlayPicture, APixelTakenOffAndReadAsItsOwnPictureByALaggingCompositorKeepsWhatLayBeneath) {
    mask::InversionMask mask(200, 100);
    overlay::OverlayPicture picture = Surface(Whole);
    mask.XorEllipse(40, 20, 100, 80, Whole);
    Step(picture, mask, mask.TakeChange());
    mask.XorEllipse(40, 20, 100, 80, Whole);
    picture.Show(mask, mask.TakeChange());
    ASSERT_TRUE(picture.Bounds().Empty());
    // Drawn again where it was; the compositor still shows the old frame.
    mask.XorEllipse(40, 20, 100, 80, Whole);
    const mask::Box changed = mask.TakeChange();
    Step(picture, mask, changed, [](int x, int y) { return Opaque | (~Ground(x, y) & Colour); });
    const std::vector<std::uint32_t> pixels = Drawn(picture, changed);
    EXPECT_EQ(pixels[static_cast<std::size_t>(30 * 60 + 30)], Opaque | (~Ground(70, 50) & Colour));
    // What truly changed beneath it is taken.
    mask.XorEllipse(40, 20, 100, 80, Whole);
    picture.Show(mask, mask.TakeChange());
    mask.XorEllipse(40, 20, 100, 80, Whole);
    Step(picture, mask, mask.TakeChange(), [](int, int) { return 0x00123456u; });
    EXPECT_EQ(Drawn(picture, changed)[static_cast<std::size_t>(30 * 60 + 30)], Opaque | (~0x00123456u & Colour));
}

TEST(OverlayPicture, ALaterReadFillsWhatAnEarlierOneLeftOutAndAClearedMaskLeavesNothing) {
    mask::InversionMask mask(200, 100);
    overlay::OverlayPicture picture = Surface(Whole);
    mask.XorEllipse(40, 20, 100, 80, Whole);
    const mask::Box changed = mask.TakeChange();
    // A read of the left half only: the right half waits.
    const ScreenRead left = ReadScreen({40, 20, 70, 80}, 1);
    picture.Take(left.read);
    picture.Show(mask, changed);
    EXPECT_EQ(picture.Bounds().Right, 70);
    EXPECT_EQ(picture.Unread(mask, changed).Left, 70);
    Step(picture, mask, changed);
    EXPECT_EQ(picture.Bounds(), mask.Bounds());

    mask.XorEllipse(40, 20, 100, 80, Whole);
    Step(picture, mask, mask.TakeChange());
    EXPECT_TRUE(picture.Bounds().Empty());
}

// A still picture renewed: hidden, then read afresh. While the screen still
// shows most of the picture, the read is stale; at the last look the
// picture stays what it was.
TEST(OverlayPicture, AFreshLookTakesAllUnlessMostOfWhatItShowedStillReadsAsItsPicture) {
    const auto inverted = [](int x, int y) { return Opaque | (~Ground(x, y) & Colour); };
    const auto changedBeneath = [](int x, int y) { return (Ground(x, y) + 1) & Colour; };
    struct Case {
        const char* Name;
        std::function<std::uint32_t(int, int)> Screen;
        bool LastLook;
        bool Taken;
        std::function<std::uint32_t(int, int)> Beneath;
    };
    for (const Case& c : {
             Case{"the screen without the picture", changedBeneath, false, true, changedBeneath},
             Case{"still the picture", inverted, false, false, Ground},
             Case{"still the picture at the last look", inverted, true, true, Ground},
         }) {
        SCOPED_TRACE(c.Name);
        mask::InversionMask mask(200, 100);
        overlay::OverlayPicture picture = Surface(Whole);
        mask.XorEllipse(40, 20, 100, 80, Whole);
        Step(picture, mask, mask.TakeChange());
        const mask::Box bounds = picture.Bounds();
        picture.Hide();
        EXPECT_TRUE(picture.Bounds().Empty()) << "a hidden picture shows nothing";
        const ScreenRead screen = ReadScreen(bounds, 1, false, c.Screen);
        ASSERT_EQ(picture.TakeAfresh(screen.read, c.LastLook), c.Taken);
        if (!c.Taken) {
            EXPECT_TRUE(picture.Hidden());
            continue;
        }
        picture.Show(mask, bounds);
        ASSERT_EQ(picture.Bounds(), bounds);
        EXPECT_EQ(Drawn(picture, bounds)[static_cast<std::size_t>(30 * 60 + 30)],
                  Opaque | (~c.Beneath(70, 50) & Colour));
    }
}

TEST(OverlayPicture, OnADoubledOutputEachPixelCoversTwoByTwoOfTheOutputsOwn) {
    mask::InversionMask mask(100, 100);
    // The screen is a part of the mask away from its origin, as a monitor
    // right of another is.
    overlay::OverlayPicture picture = Surface({50, 0, 100, 100}, 2);
    mask.XorEllipse(60, 10, 64, 14, {50, 0, 100, 100});
    const mask::Box changed = mask.TakeChange();
    const mask::Box unread = picture.Unread(mask, changed);
    // The output's own pixels differ within each of Xwayland's.
    std::vector<std::uint32_t> words(static_cast<std::size_t>(unread.Width() * 2 * unread.Height() * 2));
    const overlay::Read read{unread, {words.data(), unread.Width() * 2, unread.Height() * 2,
                                   static_cast<std::size_t>(unread.Width() * 2), false}};
    for (int y = 0; y < read.Pixels.Height; ++y) {
        for (int x = 0; x < read.Pixels.Width; ++x) {
            read.Pixels.At(x, y) = static_cast<std::uint32_t>(y * 1000 + x);
        }
    }
    picture.Take(read);
    picture.Show(mask, changed);
    const mask::Box bounds = picture.Bounds();
    const std::vector<std::uint32_t> pixels = Drawn(picture, bounds);
    const int width = bounds.Width() * 2;
    for (int y = 0; y < bounds.Height() * 2; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool set = mask.At(bounds.Left + x / 2, bounds.Top + y / 2);
            const int readX = (bounds.Left - unread.Left) * 2 + x;
            const int readY = (bounds.Top - unread.Top) * 2 + y;
            const std::uint32_t expected = set ? Opaque | (~static_cast<std::uint32_t>(readY * 1000 + readX) & Colour) : 0u;
            ASSERT_EQ(pixels[static_cast<std::size_t>(y * width + x)], expected) << x << "," << y;
        }
    }
}

// An X visual of 16 bits (5-6-5): the invert mask is its colour bits only,
// and a pixel read as its picture inverted is judged in those bits alone.
TEST(OverlayPicture, OnASixteenBitVisualOnlyTheColourBitsInvertAndCount) {
    mask::InversionMask mask(200, 100);
    overlay::OverlayPicture picture(Whole, 1, 0xFFFFu);
    const auto rgb565 = [](int x, int y) { return static_cast<std::uint32_t>(x * 31 + y * 7) & 0xFFFFu; };
    mask.XorEllipse(40, 20, 100, 80, Whole);
    const mask::Box changed = mask.TakeChange();
    const ScreenRead screen = ReadScreen(changed, 1, false, rgb565);
    picture.Take(screen.read);
    picture.Show(mask, changed);
    const std::vector<std::uint32_t> pixels = Drawn(picture, changed, overlay::OverlayPicture::Elsewhere::Beneath);
    EXPECT_EQ(pixels[static_cast<std::size_t>(30 * 60 + 30)], rgb565(70, 50) ^ 0xFFFFu);
    EXPECT_EQ(pixels[0], rgb565(40, 20));
    picture.Hide();
    const ScreenRead stale = ReadScreen(changed, 1, false, [&](int x, int y) { return rgb565(x, y) ^ 0xFFFFu; });
    EXPECT_FALSE(picture.TakeAfresh(stale.read, false));
}
