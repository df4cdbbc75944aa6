// Waiting on shots of the screen, whichever way a session takes them.
#pragma once

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>

#include "harness/DiscCheck.h"
#include "harness/Screenshot.h"

namespace e2e {

using Shooter = std::function<Image()>;

// The first shot that differs from reference by inverted pixels only (the
// button may show its pressed look for a moment); the last one on timeout.
// Colours within `tolerance` levels count as the same (see CompareForDisc).
Image WaitForInversions(const Shooter& shoot, const Image& reference, std::chrono::milliseconds timeout,
                        int tolerance = 0);
// Whether a shot comes to equal expected within the timeout.
bool WaitForShot(const Shooter& shoot, const Image& expected, std::chrono::milliseconds timeout, int tolerance = 0);

// Launches with a click and returns the first shot of the disc; retries
// (stopping first) until the disc moves, since a launch may draw a zero step.
// For any session with the members used here.
template <class Session>
Image LaunchMovingDiscIn(Session& session) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        session.ClickSauron();
        Image first = session.WaitForChange(session.BeforeLaunch());
        const auto launched = IsOneDisc(CompareForDisc(session.BeforeLaunch(), first, session.Tolerance()),
                                        LaunchArea(session.Primary()));
        if (!launched) {
            throw std::runtime_error("no disc after a click on Sauron: " + std::string(launched.message()));
        }
        if (session.WatchDisc(std::chrono::milliseconds(300), LaunchArea(session.Primary())).size() > 1) {
            return first;
        }
        // A zero step on both axes: stop, which erases, and launch again.
        session.PressClient();
        if (!session.WaitForScreen(session.BeforeLaunch())) {
            throw std::runtime_error("a stop did not erase the standing disc");
        }
    }
    throw std::runtime_error("four launches gave no moving disc");
}

}  // namespace e2e
