#pragma once

#include "harness/Xlib.h"

#include "harness/XConnection.h"

namespace e2e {

// Frees a GC of another client by its ID, as any client may; Xlib offers
// this only for GCs of the caller's own.
void FreeForeignGc(const XConnection& x, XID gc);

}  // namespace e2e
