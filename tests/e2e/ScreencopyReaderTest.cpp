// The wlroots reader on its own, against sway, in an event loop the test
// turns: what it hands over, judged against grim's shots of a picture in
// every pixel of the output, and how it fails.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/wayland/ScreencopyReader.h"
#include "backends/wayland/Texts.h"
#include "harness/Environment.h"
#include "harness/Eventually.h"
#include "harness/ReadArrival.h"
#include "harness/FinePattern.h"
#include "harness/HeadlessCompositor.h"
#include "harness/WaylandScreenshot.h"
#include "PollLoop.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

// The reader on a headless sway whose output of `screen` logical pixels
// shows a fine pattern in each of its own.
class ReaderOnSway {
public:
    ReaderOnSway(ScreenSize screen, int scale, const std::string& transform = "normal")
        : sway_(std::make_unique<HeadlessCompositor>(WaylandCompositor::Sway, screen, scale, transform)),
          pattern_(std::make_unique<FinePattern>(*sway_)),
          screen_{0, 0, screen.Width, screen.Height} {
        EnterEnvironment(sway_->ClientEnvironment());
        // The pattern shown: grim's shot is no longer sway's plain background.
        const Image bare = WaylandShot(*sway_);
        Eventually([&] { return WaylandShot(*sway_) != bare; }, 3s);
        overlay::ReaderEvents events;
        events.Arrived = [this](const overlay::Read& read) { arrivals_.push_back(Kept(read)); };
        events.Failed = [this](const std::string& reason) { failures_.push_back(reason); };
        reader_ = std::make_unique<wayland::ScreencopyReader>(loop_, std::move(events),
                                                              wayland::MonitorOnXwayland{"XWAYLAND0", screen_});
    }

    HeadlessCompositor& Sway() { return *sway_; }
    PollLoop& Loop() { return loop_; }
    const std::vector<std::string>& Failures() const { return failures_; }
    const mask::Box& Screen() const { return screen_; }

    // Asks for the box; the answer, if one comes within the time and before
    // a failure.
    std::optional<ReadArrival> Read(const mask::Box& box, std::chrono::milliseconds timeout = 2s) {
        const std::size_t before = arrivals_.size();
        const std::size_t failed = failures_.size();
        reader_->Request(box);
        loop_.TurnUntil([&] { return arrivals_.size() > before || failures_.size() > failed; }, timeout);
        if (arrivals_.size() == before) {
            return std::nullopt;
        }
        return arrivals_.back();
    }

    // Whether the arrival holds the box and, pixel for pixel, what grim's
    // shot shows of the output beneath its area.
    ::testing::AssertionResult ShowsTheScreen(const ReadArrival& arrival, const mask::Box& box) const {
        if (arrival.Area.Intersected(box) != box) {
            return ::testing::AssertionFailure() << "the read of " << arrival.Area.Left << "," << arrival.Area.Top
                                                 << " " << arrival.Area.Width() << "x" << arrival.Area.Height()
                                                 << " leaves out some of the box asked for";
        }
        const int scale = sway_->Scale();
        if (arrival.Width != arrival.Area.Width() * scale || arrival.Height != arrival.Area.Height() * scale) {
            return ::testing::AssertionFailure() << "a read of " << arrival.Area.Width() << "x"
                                                 << arrival.Area.Height() << " comes with " << arrival.Width << "x"
                                                 << arrival.Height << " pixels at scale " << scale;
        }
        const Image shot = WaylandShot(*sway_);
        for (int y = 0; y < arrival.Height; ++y) {
            for (int x = 0; x < arrival.Width; ++x) {
                const Point p{arrival.Area.Left * scale + x, arrival.Area.Top * scale + y};
                const std::uint32_t read = arrival.Pixels[static_cast<std::size_t>(y * arrival.Width + x)];
                if (read != (shot.At(p) & 0xFFFFFFu)) {
                    return ::testing::AssertionFailure() << "pixel " << x << "," << y << " reads " << std::hex << read
                                                         << ", grim's shot shows " << shot.At(p);
                }
            }
        }
        return ::testing::AssertionSuccess();
    }

private:
    std::unique_ptr<HeadlessCompositor> sway_;
    std::unique_ptr<FinePattern> pattern_;
    mask::Box screen_;
    PollLoop loop_;
    std::vector<ReadArrival> arrivals_;
    std::vector<std::string> failures_;
    std::unique_ptr<wayland::ScreencopyReader> reader_;
};

class ScreencopyReader : public ::testing::Test {
protected:
    void SetUp() override {
        if (!CompositorInstalled(WaylandCompositor::Sway)) {
            GTEST_SKIP() << "sway is not installed";
        }
    }
};

}  // namespace

TEST_F(ScreencopyReader, HandsOverTheBoxInTheOutputsOwnPixelsWithinTheScreen) {
    for (const int scale : {1, 2}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        ReaderOnSway on({320, 240}, scale);
        const mask::Box box{100, 80, 160, 140};
        const auto read = on.Read(box);
        ASSERT_TRUE(read.has_value()) << (on.Failures().empty() ? "" : on.Failures().front());
        EXPECT_TRUE(on.ShowsTheScreen(*read, box));

        // Across the screen's edges: only what lies on it.
        for (const mask::Box& across : {mask::Box{290, 200, 350, 260}, mask::Box{-30, -20, 30, 40}}) {
            const auto clipped = on.Read(across);
            ASSERT_TRUE(clipped.has_value());
            EXPECT_EQ(clipped->Area.Intersected(on.Screen()), clipped->Area) << "a read beyond the screen";
            EXPECT_TRUE(on.ShowsTheScreen(*clipped, across.Intersected(on.Screen())));
        }
        EXPECT_TRUE(on.Failures().empty()) << on.Failures().front();
    }
}

TEST_F(ScreencopyReader, EveryTurnOrFlipOfTheOutputIsHandedOverUpright) {
    // Square, so that no transform changes the screen's size; off the
    // centre, so that a turn or a flip puts other pixels there.
    ReaderOnSway on({240, 240}, 1);
    const mask::Box box{20, 150, 80, 210};
    for (const char* transform : {"90", "180", "270", "flipped", "flipped-90", "flipped-180", "flipped-270", "normal"}) {
        SCOPED_TRACE(std::string("transform ") + transform);
        on.Sway().SetOutput({240, 240}, 1, transform);
        // Read until the reader has heard of the transform that grim shows.
        ::testing::AssertionResult shows = ::testing::AssertionFailure();
        Eventually(
            [&] {
                const auto read = on.Read(box);
                shows = read ? on.ShowsTheScreen(*read, box) : ::testing::AssertionFailure() << "no answer";
                return bool(shows);
            },
            3s);
        EXPECT_TRUE(shows);
    }
    EXPECT_TRUE(on.Failures().empty()) << on.Failures().front();
}

// A compositor gone before a request: the request cannot be sent, and the
// reader says so from the loop, not from within the request.
TEST_F(ScreencopyReader, AFailureToSendARequestIsToldFromTheLoop) {
    auto sway = std::make_unique<HeadlessCompositor>(WaylandCompositor::Sway, ScreenSize{320, 240});
    EnterEnvironment(sway->ClientEnvironment());
    PollLoop loop;
    std::vector<std::string> failures;
    overlay::ReaderEvents events;
    events.Arrived = [](const overlay::Read&) {};
    events.Failed = [&](const std::string& reason) { failures.push_back(reason); };
    wayland::ScreencopyReader reader(loop, std::move(events), wayland::MonitorOnXwayland{"XWAYLAND0", {0, 0, 320, 240}});

    sway.reset();
    reader.Request({10, 10, 50, 50});
    EXPECT_TRUE(failures.empty()) << "told from within the request: " << failures.front();
    EXPECT_TRUE(loop.TurnUntil([&] { return !failures.empty(); }, 2s));
    loop.Turn(50ms);
    EXPECT_EQ(failures.size(), 1u);
}

// The owner asks for its next box from within the answer to the last: the
// box is read once the answer's pixels are handed over.
TEST_F(ScreencopyReader, ABoxAskedForFromWithinArrivedIsReadNext) {
    HeadlessCompositor sway(WaylandCompositor::Sway, ScreenSize{320, 240});
    EnterEnvironment(sway.ClientEnvironment());
    PollLoop loop;
    std::vector<mask::Box> areas;
    std::vector<std::string> failures;
    std::unique_ptr<wayland::ScreencopyReader> reader;
    overlay::ReaderEvents events;
    events.Arrived = [&](const overlay::Read& read) {
        areas.push_back(read.Area);
        if (areas.size() == 1) {
            reader->Request({200, 150, 260, 210});
        }
    };
    events.Failed = [&](const std::string& reason) { failures.push_back(reason); };
    reader = std::make_unique<wayland::ScreencopyReader>(loop, std::move(events),
                                                         wayland::MonitorOnXwayland{"XWAYLAND0", {0, 0, 320, 240}});

    reader->Request({10, 10, 50, 50});
    ASSERT_TRUE(loop.TurnUntil([&] { return areas.size() >= 2 || !failures.empty(); }, 5s)) << areas.size();
    ASSERT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ(areas[0].United({10, 10, 50, 50}), areas[0]);
    EXPECT_EQ(areas[1].United({200, 150, 260, 210}), areas[1]) << "the box asked for within Arrived was not read";
    loop.Turn(100ms);
    EXPECT_EQ(areas.size(), 2u) << "read more than was asked for";
}

// A compositor that stops answering (stopped here) is asked again for a
// while, then told once in the reader's words; the reader is quiet after.
TEST_F(ScreencopyReader, ACompositorThatGivesNoCopyForTwoSecondsIsToldOnce) {
    ReaderOnSway on({320, 240}, 1);
    ASSERT_TRUE(on.Read({0, 0, 60, 60}).has_value());
    kill(on.Sway().Pid(), SIGSTOP);
    EXPECT_FALSE(on.Read({100, 100, 160, 160}, 5s).has_value()) << "a read came from a stopped compositor";
    kill(on.Sway().Pid(), SIGCONT);
    ASSERT_EQ(on.Failures().size(), 1u);
    EXPECT_EQ(on.Failures().front(), wayland::texts::NoCopyFor(2, false));
    EXPECT_FALSE(on.Read({100, 100, 160, 160}, 500ms).has_value()) << "a failed reader read on";
    EXPECT_EQ(on.Failures().size(), 1u);
}
