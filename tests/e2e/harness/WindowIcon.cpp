/*
 * Reads a window's _NET_WM_ICON into separate images and judges an image by a few sample pixels.
 * WindowIcon does the bounds checks, and IsAGoldenRing relies on them when it indexes pixels.
 */
#include "harness/WindowIcon.h"

#include <stdexcept>

#include "harness/Windows.h"

namespace e2e {

std::vector<IconImage> WindowIcon(const XConnection& x, Window window) {
    const auto items = LongProperty(x, window, "_NET_WM_ICON");
    std::vector<IconImage> images;
    if (!items) {
        return images;
    }
    // Images one after another: width, height, then the pixels.
    for (std::size_t at = 0; at + 2 <= items->size();) {
        IconImage image{.Width = (*items)[at], .Height = (*items)[at + 1], .Argb = {}};
        const std::size_t count = static_cast<std::size_t>(image.Width * image.Height);
        // Checked before a pixel is read. A 16 x 16 image needs 2 + 256 items from its start, so
        // at = 0 asks for at least 258.
        if (image.Width <= 0 || image.Height <= 0 || at + 2 + count > items->size()) {
            throw std::runtime_error("_NET_WM_ICON holds a truncated image");
        }
        for (std::size_t pixel = at + 2; pixel < at + 2 + count; ++pixel) {
            // Xlib hands out 32-bit items as longs, which may be sign-extended where long has 64
            // bits: the mask keeps just the ARGB value.
            image.Argb.push_back(static_cast<unsigned long>((*items)[pixel]) & 0xFFFFFFFF);
        }
        images.push_back(std::move(image));
        at += 2 + count;
    }
    return images;
}

::testing::AssertionResult IsAGoldenRing(const IconImage& image) {
    const auto fail = [&]() {
        return ::testing::AssertionFailure() << "the " << image.Width << " x " << image.Height << " image ";
    };
    // Has to come first, as the samples below use the width for both axes.
    if (image.Width != image.Height) {
        return fail() << "is not square";
    }
    const long middle = image.Width / 2;
    if (image.At(0, 0) >> 24 != 0 || image.At(image.Width - 1, image.Height - 1) >> 24 != 0) {
        return fail() << "has corners that are not transparent";
    }
    if (image.At(middle, middle) >> 24 != 0) {
        return fail() << "has a hole that is not transparent";
    }
    // Halfway across the ring on the left: opaque, red over green over blue.
    const unsigned long ring = image.At(image.Width * 3 / 16, middle);
    // In a 48 x 48 image the sample is pixel 9,24. A value of 0xFFD4A017 passes: alpha 255, then
    // 212 over 160 over 23.
    const unsigned long red = (ring >> 16) & 0xFF, green = (ring >> 8) & 0xFF, blue = ring & 0xFF;
    if (ring >> 24 != 0xFF || !(red > green && green > blue)) {
        return fail() << "is not opaque gold on the ring: " << std::hex << ring;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace e2e
