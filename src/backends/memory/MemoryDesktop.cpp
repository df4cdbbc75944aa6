/*
 * Holds all state in one static Desktop, which Reset overwrites in place, so references from
 * Current stay valid across a reset. An armed failure works once: the Take methods disarm it and
 * leave its code in LastError.
 */
#include <algorithm>
#include <memory>
#include <stdexcept>

#include "backends/memory/MemoryDesktop.h"

namespace memory {
namespace {

Desktop& TheDesktop() {
    static Desktop desktop;
    return desktop;
}

}  // namespace

Desktop& Desktop::Reset(int width, int height, Pixel fill) {
    Desktop& desktop = TheDesktop();
    desktop = Desktop{};
    desktop.Screen = MemoryScreen(width, height, fill);
    desktop.ReportScreenSize(width, height);
    return desktop;
}

Desktop& Desktop::Current() {
    return TheDesktop();
}

void Desktop::Tick() {
    // A handler may stop its own timer; the next one then moves into its place.
    for (std::size_t i = 0; i < timers_.size();) {
        platform::TTimer* timer = timers_[i];
        timer->Fire();
        // Compared by pointer, since Fire may have changed the list: if the first of two timers
        // removes itself, the second is now at index 0 and i must stay.
        if (i < timers_.size() && timers_[i] == timer) {
            ++i;
        }
    }
}

void Desktop::RemoveTimer(platform::TTimer* timer) {
    timers_.erase(std::remove(timers_.begin(), timers_.end(), timer), timers_.end());
}

bool Desktop::TakeGetDCFailure() {
    if (!getDCFailure_) {
        return false;
    }
    LastError = *getDCFailure_;
    getDCFailure_.reset();
    return true;
}

bool Desktop::TakeReleaseDCFailure() {
    if (!releaseDCFailure_) {
        return false;
    }
    LastError = *releaseDCFailure_;
    releaseDCFailure_.reset();
    return true;
}

int Desktop::NextRandom(int range) {
    if (!script_.empty()) {
        const int value = script_.front();
        script_.pop_front();
        // The scripted number is used up even when it is out of range and throws.
        if (value < 0 || value >= range) {
            throw std::logic_error("scripted random number out of range");
        }
        return value;
    }
    // SplitMix64: small, fixed and the same on every standard library.
    generator_ += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = generator_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    // The remainder lies between 0 and range - 1; range must be above zero, which Random ensures
    // before calling.
    return static_cast<int>(z % static_cast<std::uint64_t>(range));
}

}  // namespace memory

