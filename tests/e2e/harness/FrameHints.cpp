/*
 * Checks a window's frame hints: decodes Motif bit sets and compares the client's size with its
 * WM_NORMAL_HINTS.
 */
#include "harness/FrameHints.h"

#include <X11/Xutil.h>
#include <gtest/gtest.h>

namespace e2e {

long Effective(long bits, long everything) {
    // With everything 62, bits 3 (all and resize) leave 60, while bits 6 stay 6.
    return (bits & MotifAll) ? (everything & ~bits) : bits;
}

void ExpectFixedSize(const StreicherSession& session, int width, int height) {
    const Rect client = session.Client();
    EXPECT_EQ(client.Width(), width);
    EXPECT_EQ(client.Height(), height);
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_NE(XGetWMNormalHints(session.X().Get(), session.MainWindow(), &hints, &supplied), 0) << "no WM_NORMAL_HINTS";
    // Without these flags the min and max fields hold nothing the window set.
    ASSERT_TRUE((hints.flags & PMinSize) && (hints.flags & PMaxSize)) << "flags " << hints.flags;
    EXPECT_EQ(hints.min_width, width);
    EXPECT_EQ(hints.min_height, height);
    EXPECT_EQ(hints.max_width, width);
    EXPECT_EQ(hints.max_height, height);
}

}  // namespace e2e
