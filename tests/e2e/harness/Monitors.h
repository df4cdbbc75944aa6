#pragma once

#include "harness/Geometry.h"
#include "harness/XConnection.h"

namespace e2e {

// The monitor the program calls its screen: RandR's primary, else the first,
// else the whole root.
Rect PrimaryMonitor(const XConnection& x);

}  // namespace e2e
