#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "harness/Xlib.h"
#include "harness/XConnection.h"

namespace e2e {

// One image of the icon a window offers the desktop in _NET_WM_ICON.
struct IconImage {
    long Width = 0, Height = 0;
    std::vector<unsigned long> Argb;  // by rows from the top, alpha in the top byte

    unsigned long At(long x, long y) const { return Argb[static_cast<std::size_t>(y * Width + x)]; }
};

// The images of the window's _NET_WM_ICON in the order given; none without
// the property. A truncated image is an error.
std::vector<IconImage> WindowIcon(const XConnection& x, Window window);

// The program's icon at one size: a ring of opaque gold with transparent
// corners and a transparent hole.
::testing::AssertionResult IsAGoldenRing(const IconImage& image);

}  // namespace e2e
