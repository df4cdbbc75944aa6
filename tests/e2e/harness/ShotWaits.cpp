#include "harness/ShotWaits.h"

#include "harness/Eventually.h"

#include <thread>
#include <utility>

namespace e2e {

Image FinishedFrame(const Shooter& shoot) {
    Image shot = shoot();
    // A compositor held back between two parts of a frame (on a loaded
    // machine, several ms) shows the half frame that long; a finished one
    // stays until the next change beneath, a disc's tick (50 ms) at the
    // soonest. Bounded, for a screen that changes all the time.
    for (int attempt = 0; attempt < 10; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Image again = shoot();
        if (again == shot) {
            break;
        }
        shot = std::move(again);
    }
    return shot;
}

Image WaitForInversions(const Shooter& shoot, const Image& reference, std::chrono::milliseconds timeout,
                        int tolerance) {
    Image now;
    Eventually(
        [&] {
            now = shoot();
            const DiscView view = CompareForDisc(reference, now, tolerance);
            return !view.Blank() && view.NotInverted == 0;
        },
        timeout, std::chrono::milliseconds(2));
    return now;
}

bool WaitForShot(const Shooter& shoot, const Image& expected, std::chrono::milliseconds timeout, int tolerance) {
    return Eventually([&] { return Near(shoot(), expected, tolerance); }, timeout);
}

Image StillShotOf(const Shooter& shoot, std::chrono::milliseconds pause, std::chrono::milliseconds timeout) {
    Image previous = shoot();
    EventuallyOrThrow(
        [&] {
            std::this_thread::sleep_for(pause);
            Image now = shoot();
            const bool still = now == previous;
            previous = std::move(now);
            return still;
        },
        timeout, "the screen did not hold still");
    return previous;
}

}  // namespace e2e
