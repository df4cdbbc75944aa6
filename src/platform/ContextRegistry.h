#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/DeviceContext.h"

namespace platform {

// The device contexts a backend's GetDC has handed out and its ReleaseDC has
// not taken back, so that ReleaseDC knows its own handles from any other
// without a cast on faith.
template <class Context>
class ContextRegistry {
public:
    HDC Add(std::unique_ptr<Context> context) {
        contexts_.push_back(std::move(context));
        return contexts_.back().get();
    }

    // Null for a handle that is not one of these.
    Context* Find(HDC dc) const {
        const auto held = std::find_if(contexts_.begin(), contexts_.end(),
                                       [dc](const auto& context) { return context.get() == dc; });
        return held == contexts_.end() ? nullptr : held->get();
    }

    void Remove(HDC dc) {
        std::erase_if(contexts_, [dc](const auto& context) { return context.get() == dc; });
    }

    int Count() const { return static_cast<int>(contexts_.size()); }

private:
    std::vector<std::unique_ptr<Context>> contexts_;
};

}  // namespace platform
