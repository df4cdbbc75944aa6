// Waiting for a condition with a time limit: the tests' one wait loop.
#pragma once

#include <chrono>
#include <thread>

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

}  // namespace e2e
