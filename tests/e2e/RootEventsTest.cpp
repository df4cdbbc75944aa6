// The root's events and FLTK's handlers shared by the parts of the program
// that watch the screen beneath the disc, on an X server of the test's own:
// a watch made before the one it replaces goes, as a new mode is, goes on
// hearing what other clients do, and the root sends the program what it sent
// before once every watch has gone.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <FL/Fl.H>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "backends/mask/Box.h"
#include "backends/x11/connection/Display.h"
#include "backends/x11/modes/DamageWatch.h"
#include "backends/x11/window/FltkLoop.h"
#include "harness/Eventually.h"
#include "harness/Harness.h"
#include "harness/PatternedWindow.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

const XvfbServer& Server() {
    static const auto server = [] {
        auto started = std::make_unique<XvfbServer>(ScreenSize{640, 480});
        setenv("DISPLAY", started->DisplayName().c_str(), 1);
        x11::OpenDisplay();
        return started;
    }();
    return *server;
}

long RootEventMask(Display* display) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, DefaultRootWindow(display), &attributes);
    return attributes.your_event_mask;
}

// Turns FLTK's loop until heard holds.
bool HeardWithinTheLoop(const std::function<bool()>& heard) {
    return Eventually([&] {
        Fl::wait(0.01);
        return heard();
    }, 5s, 1ms);
}

TEST(RootEvents, AWatchMadeBeforeTheOldOneGoesHearsOtherClientsAndTheRootsEventsGoWithTheLast) {
    const XConnection other(Server().DisplayName());
    Display* display = x11::TheDisplay();
    const long before = RootEventMask(display);

    std::vector<mask::Box> heardByOld;
    std::vector<mask::Box> heardByNew;
    auto old = std::make_optional<x11::DamageWatch>(x11::FltkLoop(), display,
                                                    [&](const mask::Box& box) { heardByOld.push_back(box); });
    auto replacement = std::make_optional<x11::DamageWatch>(x11::FltkLoop(), display,
                                                            [&](const mask::Box& box) { heardByNew.push_back(box); });
    old.reset();
    XSync(display, False);

    const PatternedWindow window(other, {100, 80, 60, 40});
    XMapWindow(other.Get(), window.Id());
    other.Sync();
    EXPECT_TRUE(HeardWithinTheLoop([&] { return !heardByNew.empty(); }))
        << "the watch that stays hears a window mapped by another client";
    EXPECT_TRUE(heardByOld.empty());

    replacement.reset();
    XSync(display, False);
    EXPECT_EQ(RootEventMask(display), before) << "the root sends the program what it sent before the watches";
}

}  // namespace
