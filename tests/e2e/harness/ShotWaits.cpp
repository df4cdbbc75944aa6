#include "harness/ShotWaits.h"

#include <thread>

namespace e2e {

Image WaitForInversions(const Shooter& shoot, const Image& reference, std::chrono::milliseconds timeout,
                        int tolerance) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        Image now = shoot();
        const DiscView view = CompareForDisc(reference, now, tolerance);
        if ((!view.Blank() && view.NotInverted == 0) || std::chrono::steady_clock::now() >= deadline) {
            return now;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool WaitForShot(const Shooter& shoot, const Image& expected, std::chrono::milliseconds timeout, int tolerance) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (Near(shoot(), expected, tolerance)) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace e2e
