#pragma once

#include "harness/XConnection.h"

namespace e2e {

// Tiles the root with a colourful background pixmap. On a black root a disc
// copied in white would look like one drawn with XOR; on this pattern only XOR
// gives old ^ 0xFFFFFF. The server repaints exposed root areas from the same
// pixmap, so what a window leaves behind is the pattern again.
void PatternRoot(const XConnection& x);

// The same pattern as a pixmap of its tile, for a window's background; the
// caller frees it.
Pixmap PatternTile(const XConnection& x);

}  // namespace e2e
