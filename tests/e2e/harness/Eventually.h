// Waiting for a condition with a time limit: the tests' one wait loop.
#pragma once

#include <chrono>
#include <stdexcept>
#include <thread>
#include <utility>

namespace e2e {

// Asks the condition until it holds, pausing between asks, and gives
// whether it came to hold before the timeout passed.
template <typename Condition>
bool Eventually(Condition&& condition, std::chrono::milliseconds timeout,
                std::chrono::milliseconds pause = std::chrono::milliseconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(pause);
    }
    return true;
}

// For setting a test up: a condition that does not come to hold in time
// is the set-up's failure, thrown with what did not happen.
template <typename Condition>
void EventuallyOrThrow(Condition&& condition, std::chrono::milliseconds timeout, const char* what) {
    if (!Eventually(std::forward<Condition>(condition), timeout, std::chrono::milliseconds(10))) {
        throw std::runtime_error(what);
    }
}

}  // namespace e2e
