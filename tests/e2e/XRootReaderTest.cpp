// The X root's reader on its own, on an X server of the test's own, in
// FLTK's loop and in an event loop the test turns: what it hands over,
// through shared memory and through the connection, at the server's depths,
// the box it reads next, and how a read the server refuses is told.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <FL/Fl.H>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "backends/x11/connection/Display.h"
#include "backends/x11/modes/XRootReader.h"
#include "backends/x11/Texts.h"
#include "backends/x11/window/FltkLoop.h"
#include "harness/Eventually.h"
#include "harness/Harness.h"
#include "harness/RootPattern.h"
#include "PollLoop.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

struct Arrival {
    mask::Box Area;
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;  // the server's pixel values, row by row
};

// A read's box and its middle's pixel, in the root's own words.
struct Middle {
    mask::Box Area;
    std::uint32_t Pixel = 0;
};

struct Server {
    const char* Name;
    int Depth;
    std::vector<std::string> Arguments;
};

// The reader on a connection of its own to an Xvfb with the test's pattern
// on its root; the reader may be told of a larger screen than the server's,
// as one made before the root shrank is.
class ReaderOnServer {
public:
    ReaderOnServer(const Server& server, ScreenSize screen, std::optional<ScreenSize> told = std::nullopt)
        : server_(screen, server.Depth, server.Arguments), x_(server_.DisplayName()), readers_(server_.DisplayName()) {
        PatternRoot(x_);
        x_.Sync();
        overlay::ReaderEvents events;
        events.Arrived = [this](const overlay::Read& read) {
            Arrival arrival{read.Area, read.Pixels.Width, read.Pixels.Height, {}};
            for (int y = 0; y < read.Pixels.Height; ++y) {
                for (int x = 0; x < read.Pixels.Width; ++x) {
                    arrival.Pixels.push_back(read.Pixels.At(x, y) & PixelBits());
                }
            }
            arrivals_.push_back(std::move(arrival));
        };
        events.Failed = [this](const std::string& reason) { failures_.push_back(reason); };
        const ScreenSize size = told.value_or(screen);
        reader_ = std::make_unique<x11::XRootReader>(loop_, std::move(events), readers_.Get(), size.Width,
                                                     size.Height);
    }

    const XConnection& X() const { return x_; }
    const std::vector<std::string>& Failures() const { return failures_; }
    PollLoop& Loop() { return loop_; }
    x11::XRootReader& Reader() { return *reader_; }

    // Asks for the box; the answer, if one comes within the time. Nothing
    // wakes the loop for the X connection's answers: it turns every few
    // milliseconds.
    std::optional<Arrival> Read(const mask::Box& box, std::chrono::milliseconds timeout = 2s) {
        const std::size_t before = arrivals_.size();
        reader_->Request(box);
        if (!loop_.TurnUntil([&] { return arrivals_.size() > before; }, timeout, 5ms)) {
            return std::nullopt;
        }
        return arrivals_.back();
    }

    // The bits of a pixel that the server's depth gives.
    std::uint32_t PixelBits() const {
        const int depth = DefaultDepth(x_.Get(), DefaultScreen(x_.Get()));
        return depth >= 32 ? ~0u : (1u << depth) - 1;
    }

    // Whether every pixel of the arrival is the one the server holds there.
    ::testing::AssertionResult ShowsTheScreen(const Arrival& arrival) const {
        if (arrival.Width != arrival.Area.Width() || arrival.Height != arrival.Area.Height()) {
            return ::testing::AssertionFailure() << "the read is " << arrival.Width << "x" << arrival.Height;
        }
        XImage* image = XGetImage(x_.Get(), x_.Root(), arrival.Area.Left, arrival.Area.Top,
                                  static_cast<unsigned>(arrival.Width), static_cast<unsigned>(arrival.Height),
                                  AllPlanes, ZPixmap);
        if (image == nullptr) {
            return ::testing::AssertionFailure() << "the server gave no image";
        }
        ::testing::AssertionResult result = ::testing::AssertionSuccess();
        for (int y = 0; y < arrival.Height && result; ++y) {
            for (int x = 0; x < arrival.Width && result; ++x) {
                const auto held = static_cast<std::uint32_t>(XGetPixel(image, x, y)) & PixelBits();
                const std::uint32_t read = arrival.Pixels[static_cast<std::size_t>(y * arrival.Width + x)];
                if (read != held) {
                    result = ::testing::AssertionFailure() << "pixel " << x << "," << y << " reads " << std::hex
                                                           << read << ", the server holds " << held;
                }
            }
        }
        XDestroyImage(image);
        return result;
    }

private:
    XvfbServer server_;
    XConnection x_;
    XConnection readers_;
    PollLoop loop_;
    std::vector<Arrival> arrivals_;
    std::vector<std::string> failures_;
    std::unique_ptr<x11::XRootReader> reader_;
};

// Shared memory and the connection; 32 bits a pixel and 16. One server a
// test: the program's watch of the root's events is its one connection's.
const Server Servers[] = {
    {"Depth24Shared", 24, {}},
    {"Depth24Unshared", 24, {"-extension", "MIT-SHM"}},
    {"Depth16Shared", 16, {}},
    {"Depth16Unshared", 16, {"-extension", "MIT-SHM"}},
};

void PrintTo(const Server& server, std::ostream* out) {
    *out << server.Name;
}

class XRootReader : public ::testing::TestWithParam<Server> {};

}  // namespace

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

    std::vector<Middle> arrivals;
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

TEST_P(XRootReader, HandsOverTheRootsPixelsWithinTheScreenAndWhatIsDrawnThereLater) {
    ReaderOnServer on(GetParam(), {320, 240});
    const auto first = on.Read({100, 80, 160, 140});
    ASSERT_TRUE(first.has_value()) << (on.Failures().empty() ? "" : on.Failures().front());
    EXPECT_EQ(first->Area, (mask::Box{100, 80, 160, 140}));
    EXPECT_TRUE(on.ShowsTheScreen(*first));

    // Across the screen's edges: only what lies on it.
    for (const mask::Box& across : {mask::Box{290, 200, 350, 260}, mask::Box{-30, -20, 30, 40}}) {
        const auto clipped = on.Read(across);
        ASSERT_TRUE(clipped.has_value());
        EXPECT_EQ(clipped->Area, across.Intersected({0, 0, 320, 240}));
        EXPECT_TRUE(on.ShowsTheScreen(*clipped));
    }

    // A box wholly off the screen is not read; the next one is.
    EXPECT_FALSE(on.Read({330, 0, 390, 60}, 200ms).has_value());
    // What another client drew since: the memory read into holds the new pixels.
    const XConnection& x = on.X();
    XSetWindowBackground(x.Get(), x.Root(), WhitePixel(x.Get(), DefaultScreen(x.Get())));
    XClearWindow(x.Get(), x.Root());
    x.Sync();
    const auto drawn = on.Read({100, 80, 160, 140});
    ASSERT_TRUE(drawn.has_value());
    EXPECT_TRUE(on.ShowsTheScreen(*drawn));
    EXPECT_NE(drawn->Pixels, first->Pixels);
    EXPECT_TRUE(on.Failures().empty()) << on.Failures().front();
}

// A reader told of a screen larger than the root, as one made before the
// root shrank: the server refuses a read beyond the root.
TEST_P(XRootReader, AReadTheServerRefusesIsToldOnceFromTheLoopAndTheReaderIsQuietAfter) {
    ReaderOnServer on(GetParam(), {320, 240}, ScreenSize{640, 480});
    on.Reader().Request({300, 200, 360, 260});
    EXPECT_TRUE(on.Failures().empty()) << "told from within the request: " << on.Failures().front();
    ASSERT_TRUE(on.Loop().TurnUntil([&] { return !on.Failures().empty(); }, 2s, 5ms));
    EXPECT_EQ(on.Failures().front().rfind(x11::texts::CannotRead, 0), 0u) << on.Failures().front();
    EXPECT_NE(on.Failures().front().find("BadMatch"), std::string::npos) << on.Failures().front();

    EXPECT_FALSE(on.Read({0, 0, 60, 60}, 300ms).has_value()) << "a failed reader read on";
    EXPECT_EQ(on.Failures().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Servers, XRootReader, ::testing::ValuesIn(Servers),
                         [](const auto& info) { return std::string(info.param.Name); });
