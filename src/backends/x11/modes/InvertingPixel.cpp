/*
 * Yields the pixel value whose colour bits are all set.
 */
#include "backends/x11/modes/InvertingPixel.h"

namespace x11 {

unsigned long InvertingPixel(const Visual* visual, int depth) {
    const unsigned long colours = visual->red_mask | visual->green_mask | visual->blue_mask;
    if (colours != 0) {
        return colours;
    }
    // Depth 8 gives 0xFF; shifting by the type's full width would be undefined.
    return depth >= static_cast<int>(sizeof(unsigned long) * 8) ? ~0UL : (1UL << depth) - 1;
}

}  // namespace x11
