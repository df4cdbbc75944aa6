#include "backends/screencast/FrameCopy.h"

#include <cstring>

#include "backends/overlay/ScaledBox.h"

namespace screencast {

BoxPixels CopyBox(const Frame& frame, const mask::Box& shown, const mask::Box& box, std::vector<std::uint32_t>& store) {
    const mask::Box area = box.Intersected(shown);
    const mask::Box source = overlay::ScaledBox(box, shown, frame.Width, frame.Height);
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
