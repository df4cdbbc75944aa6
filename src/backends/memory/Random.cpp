/*
 * Draws numbers from the desktop and records each requested range, including those of zero or
 * less, which give 0 without using up a scripted number.
 */
#include "backends/memory/MemoryDesktop.h"
#include "platform/Backend.h"

namespace platform::backend {

void Randomize() {
    memory::Desktop::Current().Seed();
}

int Random(int range) {
    memory::Desktop::Current().RandomRanges.push_back(range);
    if (range <= 0) {
        return 0;
    }
    return memory::Desktop::Current().NextRandom(range);
}

}  // namespace platform::backend
