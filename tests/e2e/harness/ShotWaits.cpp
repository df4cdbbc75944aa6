#include "harness/ShotWaits.h"

#include "harness/Eventually.h"

namespace e2e {

Image WaitForInversions(const Shooter& shoot, const Image& reference, std::chrono::milliseconds timeout) {
    Image now;
    Eventually(
        [&] {
            now = shoot();
            const DiscView view = CompareForDisc(reference, now);
            return !view.Blank() && view.NotInverted == 0;
        },
        timeout, std::chrono::milliseconds(2));
    return now;
}

bool WaitForShot(const Shooter& shoot, const Image& expected, std::chrono::milliseconds timeout) {
    return Eventually([&] { return shoot() == expected; }, timeout);
}

}  // namespace e2e
