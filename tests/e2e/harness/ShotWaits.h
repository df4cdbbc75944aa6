// Waiting on shots of the screen, whichever way a session takes them.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "harness/DiscCheck.h"
#include "harness/Screenshot.h"

namespace e2e {

using Shooter = std::function<Image()>;

// A shot of a frame the compositor has finished presenting. A compositor
// on X presents a frame in parts (a blit for each damaged rectangle, each a
// request of its own), and a shot taken between two of them shows a frame
// that is half the old one and half the new one, two discs or a part of one,
// for as long as the compositor takes to send the next part. A shot counts
// once the one taken a moment later equals it; a frame a compositor has
// finished stays until its next.
Image FinishedFrame(const Shooter& shoot);

// The first shot that differs from reference by inverted pixels only (the
// button may show its pressed look for a moment); the last one on timeout.
// Colours within `tolerance` levels count as the same (see CompareForDisc).
Image WaitForInversions(const Shooter& shoot, const Image& reference, std::chrono::milliseconds timeout,
                        int tolerance = 0);
// Whether a shot comes to equal expected within the timeout.
bool WaitForShot(const Shooter& shoot, const Image& expected, std::chrono::milliseconds timeout, int tolerance = 0);
// The first of two shots in a row, pause apart, that are equal; throws
// where none come within the timeout.
Image StillShotOf(const Shooter& shoot, std::chrono::milliseconds pause, std::chrono::milliseconds timeout);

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
        // A moving disc shows a second place within a few ticks, a loaded
        // compositor's frames some ticks apart: watched for up to two seconds.
        std::vector<Rect> places;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (places.size() < 2 && std::chrono::steady_clock::now() < end) {
            for (const Rect& place : session.WatchDisc(std::chrono::milliseconds(300), LaunchArea(session.Primary()))) {
                if (places.empty() || places.back() != place) {
                    places.push_back(place);
                }
            }
        }
        if (places.size() > 1) {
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
// beneath it: it runs again) and, when given, with its centre over `over`;
// its box.
template <class Session>
Rect StillDiscAwayFromTheClientIn(Session& session, std::optional<Rect> over = std::nullopt) {
    std::string stops;
    for (int run = 0; run < 12; ++run) {
        session.LaunchMovingDisc();
        session.PressClient();
        EXPECT_TRUE(session.WaitForScreen(session.BeforeLaunch()));
        session.PressClient();
        const DiscView still = CompareForDisc(session.BeforeLaunch(), session.WaitForChange(session.BeforeLaunch()),
                                              session.Tolerance());
        EXPECT_TRUE(IsOneDisc(still, TickArea(session.Primary())));
        constexpr int margin = 8;
        const Rect client = session.Client();
        const bool apart = still.Box.Right + margin <= client.Left || client.Right + margin <= still.Box.Left ||
                           still.Box.Bottom + margin <= client.Top || client.Bottom + margin <= still.Box.Top;
        const Point centre{(still.Box.Left + still.Box.Right) / 2, (still.Box.Top + still.Box.Bottom) / 2};
        if (apart && (!over || over->Contains(centre))) {
            return still.Box;
        }
        stops += " " + std::to_string(centre.X) + "," + std::to_string(centre.Y);
        session.PressClient();
        EXPECT_TRUE(session.WaitForScreen(session.BeforeLaunch()));
    }
    ADD_FAILURE() << "every run stopped over the program's window " << session.Client() << " or away from "
                  << over.value_or(Rect{}) << "; the discs' centres:" << stops;
    return {};
}

}  // namespace e2e
