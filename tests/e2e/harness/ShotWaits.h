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
Image WaitForInversions(const Shooter& shoot, const Image& reference, std::chrono::milliseconds timeout);
// Whether a shot comes to equal expected within the timeout.
bool WaitForShot(const Shooter& shoot, const Image& expected, std::chrono::milliseconds timeout);

// Launches with a click and returns the first shot of the disc; retries
// (stopping first) until the disc moves, since a launch may draw a zero step.
// For any session with the members used here.
template <class Session>
Image LaunchMovingDiscIn(Session& session) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        session.ClickSauron();
        Image first = session.WaitForChange(session.BeforeLaunch());
        const auto launched = IsOneDisc(CompareForDisc(session.BeforeLaunch(), first), LaunchArea(session.Primary()));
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

// Runs the disc and stops it, shown, where the program's own window is not
// beneath it nor within a few pixels (a disc that stops there has that window
// beneath it: it runs again); its box.
template <class Session>
Rect StillDiscAwayFromTheClientIn(Session& session) {
    for (int run = 0; run < 5; ++run) {
        session.LaunchMovingDisc();
        session.PressClient();
        EXPECT_TRUE(session.WaitForScreen(session.BeforeLaunch()));
        session.PressClient();
        const DiscView still = CompareForDisc(session.BeforeLaunch(), session.WaitForChange(session.BeforeLaunch()));
        EXPECT_TRUE(IsOneDisc(still, TickArea(session.Primary())));
        constexpr int margin = 8;
        const Rect client = session.Client();
        const bool apart = still.Box.Right + margin <= client.Left || client.Right + margin <= still.Box.Left ||
                           still.Box.Bottom + margin <= client.Top || client.Bottom + margin <= still.Box.Top;
        if (apart) {
            return still.Box;
        }
        session.PressClient();
        EXPECT_TRUE(session.WaitForScreen(session.BeforeLaunch()));
    }
    ADD_FAILURE() << "every run stopped over the program's window";
    return {};
}

}  // namespace e2e
