#include "backends/screencast/CastArea.h"

#include <algorithm>
#include <utility>

namespace screencast {
namespace {

mask::Box Moved(const mask::Box& box, Step step, int ticks) {
    return {box.Left + step.X * ticks, box.Top + step.Y * ticks, box.Right + step.X * ticks,
            box.Bottom + step.Y * ticks};
}

}  // namespace

Step StepBetween(const mask::Box& before, const mask::Box& now) {
    if (before.Intersected(now).Empty()) {
        return {};
    }
    // Twice the centres, so that odd sizes move by whole pixels.
    return {(now.Left + now.Right - before.Left - before.Right) / 2,
            (now.Top + now.Bottom - before.Top - before.Bottom) / 2};
}

mask::Box Needed(const mask::Box& box, Step step, const mask::Box& monitor) {
    return box.United(Moved(box, step, TicksAhead)).Intersected(monitor);
}

mask::Box AreaAround(const mask::Box& box, Step step, const mask::Box& monitor) {
    const mask::Box reach = box.United(Moved(box, step, TicksReached));
    // Along one axis: the reach and half the box on either side, and three
    // times the box at least, around the reach's middle.
    const auto side = [](int low, int high, int length) {
        const int grown = std::max(high - low + length, 3 * length);
        const int start = (low + high - grown) / 2;
        return std::pair{start, start + grown};
    };
    const auto [left, right] = side(reach.Left, reach.Right, box.Width());
    const auto [top, bottom] = side(reach.Top, reach.Bottom, box.Height());
    return mask::Box{left, top, right, bottom}.Intersected(monitor);
}

}  // namespace screencast
