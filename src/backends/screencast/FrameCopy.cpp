#include "backends/screencast/FrameCopy.h"

#include <cstring>

namespace screencast {
namespace {

// The frame's pixel in which the screen's coordinate `at` falls, counted
// from the shown area's edge `from` over `extent` screen pixels and `pixels`
// frame pixels; rounded down, or up for an edge that ends a box.
int FramePixel(int at, int from, int extent, int pixels, bool up) {
    const long long scaled = static_cast<long long>(at - from) * pixels;
    return static_cast<int>(up ? (scaled + extent - 1) / extent : scaled / extent);
}

}  // namespace

mask::Box FrameBox(const mask::Box& box, const mask::Box& shown, int frameWidth, int frameHeight) {
    const mask::Box inside = box.Intersected(shown);
    if (inside.Empty() || shown.Empty()) {
        return {};
    }
    return {FramePixel(inside.Left, shown.Left, shown.Width(), frameWidth, false),
            FramePixel(inside.Top, shown.Top, shown.Height(), frameHeight, false),
            FramePixel(inside.Right, shown.Left, shown.Width(), frameWidth, true),
            FramePixel(inside.Bottom, shown.Top, shown.Height(), frameHeight, true)};
}

BoxPixels CopyBox(const Frame& frame, const mask::Box& shown, const mask::Box& box, std::vector<std::uint32_t>& store) {
    const mask::Box area = box.Intersected(shown);
    const mask::Box source = FrameBox(box, shown, frame.Width, frame.Height);
    if (source.Empty()) {
        return {area, {}};
    }
    const auto width = static_cast<std::size_t>(source.Width());
    store.resize(width * static_cast<std::size_t>(source.Height()));
    for (int y = source.Top; y < source.Bottom; ++y) {
        const std::byte* row = frame.Data + static_cast<std::size_t>(y) * frame.Stride +
                               static_cast<std::size_t>(source.Left) * sizeof(std::uint32_t);
        std::memcpy(store.data() + static_cast<std::size_t>(y - source.Top) * width, row,
                    width * sizeof(std::uint32_t));
    }
    return {area, {store.data(), source.Width(), source.Height(), width, false}};
}

}  // namespace screencast
