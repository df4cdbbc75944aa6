// Xlib's headers, after GoogleTest's: Xlib defines None, Bool and Status as
// macros, which would break GoogleTest's own names of the same spelling.
#pragma once

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
