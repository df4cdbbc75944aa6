/*
 * Forwards to the backend's generator and keeps no state of its own.
 */
#include "platform/Random.h"

#include "platform/Backend.h"

namespace platform {

void Randomize() {
    backend::Randomize();
}

int Random(int range) {
    return backend::Random(range);
}

}  // namespace platform
