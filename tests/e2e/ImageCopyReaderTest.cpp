// The ext reader on its own, against the tests' own compositor, in an event
// loop the test turns: what it hands over, and that nothing it waits for
// holds up the loop.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backends/wayland/ImageCopyReader.h"
#include "compositor/TestCompositor.h"
#include "harness/Eventually.h"
#include "harness/TestCompositorSession.h"
#include "platform/SysUtils.h"
#include "PollLoop.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

struct Arrival {
    mask::Box Area;
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;  // 0xRRGGBB, row by row

    std::uint32_t At(int x, int y) const {
        return Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x)];
    }
};

class ReaderOnCompositor {
public:
    // Whatever the test asks of the compositor before the reader connects.
    explicit ReaderOnCompositor(TestCompositorOptions options,
                                const std::function<void(TestCompositor&)>& before = [](TestCompositor&) {})
        : compositor_(options) {
        compositor_.Paint(PatternPixel);
        before(compositor_);
        // The reader connects as libwayland's clients do, from the environment.
        setenv("XDG_RUNTIME_DIR", compositor_.Folder().c_str(), 1);
        setenv("WAYLAND_DISPLAY", "wayland-0", 1);
        overlay::ReaderEvents events;
        events.Arrived = [this](const overlay::Read& read) {
            Arrival arrival{read.Area, read.Pixels.Width, read.Pixels.Height, {}};
            for (int y = 0; y < read.Pixels.Height; ++y) {
                for (int x = 0; x < read.Pixels.Width; ++x) {
                    arrival.Pixels.push_back(read.Pixels.At(x, y) & 0xFFFFFFu);
                }
            }
            arrivals_.push_back(std::move(arrival));
        };
        events.Failed = [this](const std::string& reason) { failures_.push_back(reason); };
        reader_ = std::make_unique<wayland::ImageCopyReader>(
            loop_, std::move(events),
            wayland::MonitorOnXwayland{"XWAYLAND0", {0, 0, options.Output.Width, options.Output.Height}});
    }

    TestCompositor& Compositor() { return compositor_; }
    PollLoop& Loop() { return loop_; }
    const std::vector<std::string>& Failures() const { return failures_; }

    // Asks for the box; the answer, if one comes within the time.
    std::optional<Arrival> Read(const mask::Box& box, std::chrono::milliseconds timeout = 2s) {
        const std::size_t before = arrivals_.size();
        reader_->Request(box);
        if (!loop_.TurnUntil([&] { return arrivals_.size() > before; }, timeout)) {
            return std::nullopt;
        }
        return arrivals_.back();
    }

private:
    TestCompositor compositor_;
    PollLoop loop_;
    std::vector<Arrival> arrivals_;
    std::vector<std::string> failures_;
    std::unique_ptr<wayland::ImageCopyReader> reader_;
};

// Every pixel of the arrival is what pixel(x, y) gives at the output's own
// pixel beneath it.
::testing::AssertionResult Shows(const Arrival& arrival, int scale,
                                 const std::function<std::uint32_t(int, int)>& pixel) {
    for (int y = 0; y < arrival.Height; ++y) {
        for (int x = 0; x < arrival.Width; ++x) {
            const int outputX = arrival.Area.Left * scale + x;
            const int outputY = arrival.Area.Top * scale + y;
            if (arrival.At(x, y) != pixel(outputX, outputY)) {
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << std::hex
                                                     << arrival.At(x, y) << ", the output's " << pixel(outputX, outputY);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// Reads the box until an answer shows what pixel(x, y) gives: a compositor
// slow to copy the change has the last frame answer in the meantime.
::testing::AssertionResult ComesToShow(ReaderOnCompositor& on, const mask::Box& box, int scale,
                                       const std::function<std::uint32_t(int, int)>& pixel) {
    ::testing::AssertionResult last = ::testing::AssertionFailure();
    Eventually(
        [&] {
            const auto read = on.Read(box);
            last = read ? Shows(*read, scale, pixel) : ::testing::AssertionFailure() << "a read got no answer";
            return read == std::nullopt || bool(last);
        },
        3s);
    return last;
}

}  // namespace

TEST(ImageCopyReader, HandsOverTheBoxAtTheOutputsOwnSizeAndWhatChangedBeneathIt) {
    for (const int scale : {1, 2}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        ReaderOnCompositor on({.Output = {320, 240}, .Scale = scale});
        // Across the screen's edge: only what lies on it.
        const auto first = on.Read({290, 100, 350, 160});
        ASSERT_TRUE(first.has_value());
        EXPECT_EQ(first->Area, (mask::Box{290, 100, 320, 160}));
        EXPECT_EQ(first->Width, 30 * scale);
        EXPECT_EQ(first->Height, 60 * scale);
        EXPECT_TRUE(Shows(*first, scale, PatternPixel));

        on.Compositor().Paint([](int, int) { return 0x3366AAu; });
        EXPECT_TRUE(ComesToShow(on, {10, 20, 70, 80}, scale, [](int, int) { return 0x3366AAu; }));
        // Nothing changed since: the compositor copies no frame, and the last one answers.
        const auto again = on.Read({100, 20, 160, 80}, 1s);
        ASSERT_TRUE(again.has_value()) << "a read of an unchanged screen got no answer";
        EXPECT_TRUE(Shows(*again, scale, [](int, int) { return 0x3366AAu; }));
        // A small change: the compositor copies only it, into the buffer that
        // still holds the frame before the last.
        const auto spot = [scale](int x, int y) {
            return x >= 200 * scale && x < 220 * scale && y >= 100 * scale && y < 120 * scale ? 0xCC2200u : 0x3366AAu;
        };
        on.Compositor().Paint(spot);
        EXPECT_TRUE(ComesToShow(on, {180, 80, 240, 140}, scale, spot));
        // Whole-output buffers, made once and taking the frames in turn.
        EXPECT_EQ(on.Compositor().CaptureBuffers(), 2);
        EXPECT_TRUE(on.Failures().empty());
    }
}

TEST(ImageCopyReader, AfterTheOutputsScaleChangesTheReadsComeAtItsNewSize) {
    ReaderOnCompositor on({.Output = {320, 240}, .Scale = 1});
    ASSERT_TRUE(on.Read({10, 20, 70, 80}).has_value());
    const int before = on.Compositor().CaptureBuffers();
    on.Compositor().SetScale(2);
    on.Compositor().Paint(PatternPixel);
    // No read for longer than the reader waits for the first frame of new
    // buffers: it asks for that frame without being asked for a box.
    on.Loop().TurnUntil([] { return false; }, 2500ms);
    EXPECT_TRUE(ComesToShow(on, {10, 20, 70, 80}, 2, PatternPixel));
    const auto read = on.Read({100, 100, 160, 160});
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->Width, 120);
    EXPECT_TRUE(Shows(*read, 2, PatternPixel));
    // Two buffers for the new size.
    EXPECT_EQ(on.Compositor().CaptureBuffers(), before + 2);
    EXPECT_TRUE(on.Failures().empty()) << on.Failures().front();
}

TEST(ImageCopyReader, BuffersDescribedAgainAroundACaptureFailedForItsBufferAreMadeAgainKeepingTheLastFrame) {
    using UnderWay = TestCompositor::UnderWay;
    struct Case {
        const char* Name;
        UnderWay Capture;
        // The protocol leaves the order of a description's events open.
        bool FormatsBeforeSize;
    };
    const auto blue = [](int, int) { return 0x3366AAu; };
    const auto spot = [](int x, int y) { return x >= 200 && x < 220 && y >= 100 && y < 120 ? 0xCC2200u : 0x3366AAu; };
    for (const Case& c : {
             Case{"nothing failed", UnderWay::Waits, false},
             Case{"failed, then described", UnderWay::FailsFirst, true},
             Case{"described, then failed", UnderWay::FailsAfter, false},
         }) {
        SCOPED_TRACE(c.Name);
        const bool failed = c.Capture != UnderWay::Waits;
        ReaderOnCompositor on({.Output = {320, 240}, .FormatsBeforeSize = c.FormatsBeforeSize});
        ASSERT_TRUE(on.Read({0, 0, 60, 60}).has_value());
        // A capture under way, which the compositor holds.
        on.Compositor().AnswerCaptures(TestCompositor::Captures::FirstOnly);
        const int asked = on.Compositor().CapturesAsked();
        ASSERT_TRUE(on.Read({0, 0, 60, 60}, 1s).has_value());
        ASSERT_TRUE(Eventually([&] { return on.Compositor().CapturesAsked() > asked; }, 2s));
        const int before = on.Compositor().CaptureBuffers();

        on.Compositor().DescribeBuffersAgain(c.Capture);
        if (failed) {
            // Two buffers made again, the one without the last frame taking
            // the next at once, unasked; and no wait for that frame ends
            // the reader.
            EXPECT_TRUE(on.Loop().TurnUntil([&] { return on.Compositor().CaptureBuffers() == before + 1; }, 2s));
            on.Loop().TurnUntil([] { return false; }, 2500ms);
        }
        // Nothing new on the output: the compositor copies nothing, and the
        // last frame answers.
        const auto kept = on.Read({100, 100, 160, 160}, 1s);
        ASSERT_TRUE(kept.has_value()) << "the last frame was not kept";
        EXPECT_TRUE(Shows(*kept, 1, PatternPixel));

        on.Compositor().AnswerCaptures(TestCompositor::Captures::Copy);
        on.Compositor().Paint(blue);
        EXPECT_TRUE(ComesToShow(on, {10, 20, 70, 80}, 1, blue));
        on.Compositor().Paint(spot);
        EXPECT_TRUE(ComesToShow(on, {180, 80, 240, 140}, 1, spot));
        EXPECT_EQ(on.Compositor().CaptureBuffers(), failed ? before + 2 : before);
        EXPECT_TRUE(on.Failures().empty()) << on.Failures().front();
    }
}

TEST(ImageCopyReader, EveryTurnOrFlipOfTheOutputIsHandedOverUpright) {
    struct Case {
        std::uint32_t Transform;
        const char* Name;
    };
    for (const Case& c : {
             Case{WL_OUTPUT_TRANSFORM_NORMAL, "normal"},
             Case{WL_OUTPUT_TRANSFORM_90, "90"},
             Case{WL_OUTPUT_TRANSFORM_180, "180"},
             Case{WL_OUTPUT_TRANSFORM_270, "270"},
             Case{WL_OUTPUT_TRANSFORM_FLIPPED, "flipped"},
             Case{WL_OUTPUT_TRANSFORM_FLIPPED_90, "flipped-90"},
             Case{WL_OUTPUT_TRANSFORM_FLIPPED_180, "flipped-180"},
             Case{WL_OUTPUT_TRANSFORM_FLIPPED_270, "flipped-270"},
         }) {
        SCOPED_TRACE(c.Name);
        ReaderOnCompositor on({.Output = {320, 240}, .Scale = 2, .Transform = c.Transform});
        // Off the centre, so that a turn or a flip puts other pixels there.
        const auto read = on.Read({30, 170, 90, 230});
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->Width, 120);
        EXPECT_EQ(read->Height, 120);
        EXPECT_TRUE(Shows(*read, 2, PatternPixel));
    }
}

TEST(ImageCopyReader, ACompositorThatNeverCopiesAgainHoldsUpNoRead) {
    ReaderOnCompositor on({.Output = {320, 240}});
    ASSERT_TRUE(on.Read({0, 0, 60, 60}).has_value());
    on.Compositor().AnswerCaptures(TestCompositor::Captures::FirstOnly);
    on.Compositor().Paint([](int, int) { return 0x3366AAu; });
    // As a tick's read would: each answered within a tick or two, from the
    // last frame there is.
    for (int tick = 0; tick < 10; ++tick) {
        const auto read = on.Read({tick * 10, 0, tick * 10 + 60, 60}, 200ms);
        ASSERT_TRUE(read.has_value()) << "read " << tick << " got no answer";
        EXPECT_TRUE(Shows(*read, 1, PatternPixel));
    }
    EXPECT_GT(on.Compositor().CapturesAsked(), on.Compositor().CapturesCopied());
    EXPECT_TRUE(on.Failures().empty());
}

TEST(ImageCopyReader, ACompositorThatNeverCopiesTheFirstFrameIsToldOnce) {
    ReaderOnCompositor on({.Output = {320, 240}},
                          [](TestCompositor& compositor) { compositor.AnswerCaptures(TestCompositor::Captures::Never); });
    EXPECT_FALSE(on.Read({0, 0, 60, 60}, 3s).has_value());
    ASSERT_EQ(on.Failures().size(), 1u);
    EXPECT_EQ(on.Failures().front(), "Der Compositor liefert kein Bild des Bildschirms.");
}

TEST(ImageCopyReader, AStoppedSessionOrAFailedCaptureIsToldOnceAndThenTheReaderIsQuiet) {
    for (const bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "stopped" : "failed");
        ReaderOnCompositor on({.Output = {320, 240}});
        ASSERT_TRUE(on.Read({0, 0, 60, 60}).has_value());
        if (stop) {
            on.Compositor().StopSessions();
        } else {
            on.Compositor().AnswerCaptures(TestCompositor::Captures::Fail);
        }
        on.Compositor().Paint([](int, int) { return 0x3366AAu; });
        // A read asked before the compositor's word comes may still be
        // answered from the last frame; the word is told all the same.
        on.Read({0, 0, 60, 60}, 500ms);
        ASSERT_TRUE(on.Loop().TurnUntil([&] { return !on.Failures().empty(); }, 2s));
        ASSERT_EQ(on.Failures().size(), 1u);
        EXPECT_EQ(on.Failures().front(), stop ? "Der Compositor hat die Aufnahme des Bildschirms beendet."
                                              : "Der Compositor konnte den Bildschirm nicht aufnehmen.");
        EXPECT_FALSE(on.Read({0, 0, 60, 60}, 300ms).has_value());
        EXPECT_EQ(on.Failures().size(), 1u);
    }
}

TEST(ImageCopyReader, FramesComeInAFormatTheCompositorOffersWithTheScreensColours) {
    struct Case {
        const char* Name;
        std::vector<std::uint32_t> Offered;
    };
    for (const Case& c : {
             Case{"XRGB8888", {WL_SHM_FORMAT_XRGB8888}},
             Case{"ARGB8888", {WL_SHM_FORMAT_ARGB8888}},
             Case{"XBGR8888", {WL_SHM_FORMAT_XBGR8888}},
             Case{"ABGR8888", {WL_SHM_FORMAT_ABGR8888}},
             Case{"RGB565, then XBGR8888", {WL_SHM_FORMAT_RGB565, WL_SHM_FORMAT_XBGR8888}},
         }) {
        SCOPED_TRACE(c.Name);
        ReaderOnCompositor on({.Output = {320, 240}, .CaptureFormats = c.Offered});
        const auto first = on.Read({30, 40, 90, 100});
        ASSERT_TRUE(first.has_value()) << (on.Failures().empty() ? "" : on.Failures().front());
        EXPECT_TRUE(Shows(*first, 1, PatternPixel));
        // A change, copied into the buffer that holds the frame before.
        const auto red = [](int, int) { return 0xCC2200u; };
        on.Compositor().Paint(red);
        EXPECT_TRUE(ComesToShow(on, {30, 40, 90, 100}, 1, red));
        EXPECT_TRUE(on.Failures().empty()) << on.Failures().front();
    }
}

TEST(ImageCopyReader, ACompositorOfferingNoFormatItReadsIsRefusedNamingWhatItOffered) {
    struct Case {
        std::vector<std::uint32_t> Offered;
        const char* Offer;
    };
    for (const Case& c : {
             Case{{WL_SHM_FORMAT_RGB565}, "nur als RGB565 an"},
             // One without a name here, by its four characters.
             Case{{WL_SHM_FORMAT_RGB565, WL_SHM_FORMAT_BGR888, 0x38344258u}, "nur als RGB565, BGR888, XB48 an"},
             Case{{}, "in keinem Format im gemeinsamen Speicher an"},
         }) {
        SCOPED_TRACE(c.Offer);
        try {
            ReaderOnCompositor on({.Output = {320, 240}, .CaptureFormats = c.Offered});
            ADD_FAILURE() << "the reader was set up";
        } catch (const platform::Exception& error) {
            EXPECT_EQ(error.what(), std::string("Der Compositor bietet die Bilder des Bildschirms ") + c.Offer +
                                        "; Streicher liest sie als ARGB8888, XRGB8888, ABGR8888 oder XBGR8888.");
        }
    }
}
