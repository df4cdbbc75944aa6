// Randomize and Random for the backends that run on a real screen: a uniform
// generator seeded once from the high-resolution clock.
#include <chrono>
#include <random>

#include "platform/Backend.h"

namespace platform::backend {
namespace {

std::minstd_rand& Generator() {
    static std::minstd_rand generator;
    return generator;
}

}  // namespace

void Randomize() {
    const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    Generator().seed(static_cast<std::minstd_rand::result_type>(now));
}

int Random(int range) {
    if (range <= 0) {
        return 0;
    }
    return std::uniform_int_distribution<int>(0, range - 1)(Generator());
}

}  // namespace platform::backend
