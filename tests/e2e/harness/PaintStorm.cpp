/*
 * Puts a window on a connection of its own and fills it with small rectangles at a steady pace.
 * The constructor returns only after the window's first exposure. Paint and Fill then draw with
 * the one graphics context and end in a sync. The count of paints lives across calls, so a later
 * Paint goes on from the place and colour at which the one before stopped.
 */
#include "harness/PaintStorm.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace e2e {

PaintStorm::PaintStorm(const std::string& displayName, const Rect& area) : x_(displayName), area_(area) {
    XSetWindowAttributes attributes{};
    attributes.background_pixel = 0x204060;
    attributes.event_mask = ExposureMask;
    window_ = XCreateWindow(x_.Get(), x_.Root(), area.Left, area.Top, static_cast<unsigned>(area.Width()),
                            static_cast<unsigned>(area.Height()), 0, CopyFromParent, InputOutput, CopyFromParent,
                            CWBackPixel | CWEventMask, &attributes);
    gc_ = XCreateGC(x_.Get(), window_, 0, nullptr);
    XMapRaised(x_.Get(), window_);
    XEvent event;
    // The server drops what is drawn on a window not yet viewable, so this blocks until the first
    // Expose, which the event mask given at creation asks for.
    XWindowEvent(x_.Get(), window_, ExposureMask, &event);
    x_.Sync();
}

PaintStorm::~PaintStorm() {
    XFreeGC(x_.Get(), gc_);
    XDestroyWindow(x_.Get(), window_);
    XFlush(x_.Get());
}

void PaintStorm::Paint(int count, int perSecond) {
    constexpr int side = 4;
    constexpr auto batchTime = std::chrono::milliseconds(10);
    // 500 paints a second make 5 in each 10 ms batch. With a batch of 0 the loop below would never
    // end, hence the 1.
    const int perBatch = std::max(1, perSecond / 100);
    const int columns = std::max(1, area_.Width() / side);
    const int rows = std::max(1, area_.Height() / side);
    auto next = std::chrono::steady_clock::now();
    for (int done = 0; done < count;) {
        for (const int end = std::min(count, done + perBatch); done < end; ++done, ++painted_) {
            // Strides prime to the grid's sides, so that the paints spread
            // over the whole window before any place comes again.
            const long long place = static_cast<long long>(painted_) * 7919 % (static_cast<long long>(columns) * rows);
            XSetForeground(x_.Get(), gc_, (static_cast<unsigned long>(painted_) * 0x10305u) & 0xFFFFFFu);
            // A 100 x 100 window has 25 x 25 places: paint 1 takes place 7919 % 625 = 419, column
            // 19 of row 16, and so the corner 76, 64.
            XFillRectangle(x_.Get(), window_, gc_, static_cast<int>(place % columns) * side,
                           static_cast<int>(place / columns) * side, side, side);
        }
        XFlush(x_.Get());
        // Counted from the last due time, not from now, so that the time spent sending does not
        // add up.
        next += batchTime;
        std::this_thread::sleep_until(next);
    }
    x_.Sync();
}

void PaintStorm::Fill(std::uint32_t colour) {
    XSetForeground(x_.Get(), gc_, colour);
    XFillRectangle(x_.Get(), window_, gc_, 0, 0, static_cast<unsigned>(area_.Width()),
                   static_cast<unsigned>(area_.Height()));
    x_.Sync();
}

}  // namespace e2e
