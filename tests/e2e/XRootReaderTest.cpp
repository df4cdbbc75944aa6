// The reader of the X root on its own, on an X server of the test's own, in
// FLTK's loop.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <FL/Fl.H>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backends/x11/connection/Display.h"
#include "backends/x11/modes/XRootReader.h"
#include "backends/x11/window/FltkLoop.h"
#include "harness/Eventually.h"
#include "harness/Harness.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

struct Arrival {
    mask::Box Area;
    std::uint32_t Pixel = 0;  // its middle's, in the root's own words
};

// The owner asks for its next box from within the answer to the last: the
// box is read once the answer's pixels are handed over, into the memory the
// server shares, and shows what the screen shows there.
TEST(XRootReader, ABoxAskedForFromWithinArrivedIsReadNext) {
    const XvfbServer server(ScreenSize{320, 240});
    setenv("DISPLAY", server.DisplayName().c_str(), 1);
    x11::OpenDisplay();
    Display* display = x11::TheDisplay();

    const XConnection other(server.DisplayName());
    constexpr unsigned long Blue = 0x336699;
    const Window window = XCreateSimpleWindow(other.Get(), other.Root(), 200, 150, 80, 60, 0, 0, Blue);
    XMapWindow(other.Get(), window);
    other.Sync();

    std::vector<Arrival> arrivals;
    std::vector<std::string> failures;
    std::unique_ptr<x11::XRootReader> reader;
    overlay::ReaderEvents events;
    events.Arrived = [&](const overlay::Read& read) {
        arrivals.push_back({read.Area, read.Pixels.At(read.Pixels.Width / 2, read.Pixels.Height / 2) & 0xFFFFFF});
        if (arrivals.size() == 1) {
            reader->Request({210, 160, 270, 200});
        }
    };
    events.Failed = [&](const std::string& reason) { failures.push_back(reason); };
    reader = std::make_unique<x11::XRootReader>(x11::FltkLoop(), std::move(events), display, 320, 240);

    reader->Request({10, 10, 50, 50});
    EXPECT_TRUE(arrivals.empty()) << "told from within Request";
    ASSERT_TRUE(Eventually([&] {
        Fl::wait(0.01);
        return arrivals.size() >= 2 || !failures.empty();
    }, 5s, 1ms)) << arrivals.size() << " arrived";
    ASSERT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ(arrivals[0].Area, (mask::Box{10, 10, 50, 50}));
    EXPECT_EQ(arrivals[1].Area, (mask::Box{210, 160, 270, 200}));
    EXPECT_EQ(arrivals[1].Pixel, Blue);
    Fl::wait(0.05);
    EXPECT_EQ(arrivals.size(), 2u) << "read more than was asked for";
    reader.reset();
    XDestroyWindow(other.Get(), window);
    other.Sync();
}

}  // namespace
