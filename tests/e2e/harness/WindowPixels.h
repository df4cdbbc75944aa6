// A window's own pixels, and whether a compositor shows them where the
// window is.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "harness/Screenshot.h"
#include "harness/XConnection.h"

namespace e2e {

// The window's client area as the X server keeps it, in root coordinates: on
// a rootless Xwayland each window keeps its own pixels, shown or not.
Image WindowPixels(const XConnection& x, Window window);

// Whether a compositor's shot, in which each of X's pixels is scale x scale
// of the output's, shows the window's pixels where the window is. Only the
// pixels amid neighbours of their own colour count, which a compositor that
// scales with a filter leaves as they are.
::testing::AssertionResult ShowsWindowWhereItIs(const Image& shot, const Image& window, int scale);

// Where a shot at scale 1 shows the window's pixels: the top-left corner of
// the first place they all are, if they are anywhere.
std::optional<Point> WhereShown(const Image& shot, const Image& window);

}  // namespace e2e
