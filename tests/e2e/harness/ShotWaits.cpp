#include "harness/ShotWaits.h"

#include "harness/Eventually.h"

namespace e2e {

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

}  // namespace e2e
