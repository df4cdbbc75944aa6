// The reader of Mutter's screen cast on its own, in the test's process,
// against a headless Mutter: what it reads is what the screen shows, the cast
// goes with it, and where the cast cannot run it says why, once. Against a
// Mutter of the test's own, with PipeWire streams of the test's own: what
// no real Mutter does, other clients' signals, a cast that never starts, a
// stream the reader cannot take.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "PollLoop.h"
#include "backends/screencast/MutterScreenCast.h"
#include "harness/ChildProcess.h"
#include "harness/Environment.h"
#include "harness/Eventually.h"
#include "harness/FakeMutter.h"
#include "harness/HeadlessMutter.h"
#include "harness/PipeWireSession.h"
#include "harness/ScreenCastTap.h"
#include "harness/ShotWaits.h"
#include "harness/VideoSource.h"
#include "harness/XConnection.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

// What the callbacks of a reader gather. Area and Pixels hold the latest read alone, while
// Failures, Reads and Changes grow until a test clears them. The callbacks keep a reference to it,
// so it must outlive the reader: the tests declare it first.
struct Heard {
    std::vector<std::string> Failures;
    std::optional<mask::Box> Area;
    std::vector<std::uint32_t> Pixels;
    int Reads = 0;
    std::vector<mask::Box> Changes;
};

// Joins a reader to the loop and to heard. Nothing arrives until the loop is turned, so a test
// calls Request and then turns the loop until heard shows a read or a failure. The patience is
// shortened where a test waits for the time limit itself.
std::unique_ptr<screencast::MutterScreenCast> Reader(
    PollLoop& loop, Heard& heard, const mask::Box& monitor,
    std::chrono::milliseconds patience = screencast::MutterScreenCast::StepLimit) {
    return std::make_unique<screencast::MutterScreenCast>(
        loop,
        overlay::ReaderEvents{.Arrived =
                               [&heard](const overlay::Read& read) {
                                   ++heard.Reads;
                                   heard.Area = read.Area;
                                   // Each read replaces the one before it, row by row, so that
                                   // pixel (x, y) ends up at index y * width + x. Differing relies
                                   // on that order.
                                   heard.Pixels.clear();
                                   for (int y = 0; y < read.Pixels.Height; ++y) {
                                       for (int x = 0; x < read.Pixels.Width; ++x) {
                                           // The mask drops the top byte, which carries no colour,
                                           // so words can be compared with plain RGB values.
                                           heard.Pixels.push_back(read.Pixels.At(x, y) & 0xFFFFFF);
                                       }
                                   }
                               },
                           .Failed = [&heard](const std::string& reason) { heard.Failures.push_back(reason); },
                           .Changed = [&heard](const mask::Box& box) { heard.Changes.push_back(box); }},
        monitor, patience);
}

// The pixels read that differ from the shot. Mutter paints an area for its
// cast of its own, and dithers its background anew each time it paints: a
// level along each channel is allowed.
int Differing(const Heard& heard, const mask::Box& box, const Image& shot) {
    // The box must be the area last read, since its width turns a place into an index; callers
    // assert that first. For the box {100, 50, 160, 110}, pixel (3, 2) is at index 2 * 60 + 3 =
    // 123 and is compared with the shot at (103, 52).
    int differing = 0;
    for (int y = 0; y < box.Height(); ++y) {
        for (int x = 0; x < box.Width(); ++x) {
            differing += !Near(heard.Pixels[static_cast<std::size_t>(y * box.Width() + x)],
                               shot.At({box.Left + x, box.Top + y}) & 0xFFFFFF, 1);
        }
    }
    return differing;
}

// An override-redirect window of one colour, above the others.
Window Shown(const XConnection& x, const mask::Box& box, std::uint32_t colour) {
    XSetWindowAttributes attributes{};
    // Override-redirect keeps the window manager from moving or framing the window, so it covers
    // exactly the box that the tests later compare.
    attributes.override_redirect = True;
    // The server itself fills the window with this colour when it is mapped, so no drawing and no
    // handling of expose events is needed.
    attributes.background_pixel = colour;
    const Window window = XCreateWindow(x.Get(), x.Root(), box.Left, box.Top, static_cast<unsigned>(box.Width()),
                                        static_cast<unsigned>(box.Height()), 0, CopyFromParent, InputOutput,
                                        CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(x.Get(), window);
    // Requests are buffered on the client's side. The sync sends them and waits until the server
    // has dealt with them, before a caller looks at the screen.
    x.Sync();
    return window;
}

class MutterScreenCast : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so no test here starts a Mutter
        // that is not installed.
        if (const auto missing = Missing(GnomeDesktop::Mutter)) {
            GTEST_SKIP() << *missing;
        }
    }
};

TEST_F(MutterScreenCast, ReadsWhatTheScreenShowsAndTheCastGoesWithTheReader) {
    HeadlessMutter mutter({320, 240});
    ScreenCastTap tap(mutter);
    // The reader runs in this process and finds the session through the environment, so this must
    // come before the reader is made.
    EnterEnvironment(mutter.ClientEnvironment());
    PollLoop loop;
    Heard heard;
    auto reader = Reader(loop, heard, {0, 0, 320, 240});
    const mask::Box box{100, 50, 160, 110};
    reader->Request(box);
    // The wait ends on a failure as well, so that a cast that cannot run is reported with its
    // reason and not as a timeout.
    ASSERT_TRUE(loop.TurnUntil([&] { return heard.Reads > 0 || !heard.Failures.empty(); }, 10s)) << mutter.Log();
    ASSERT_TRUE(heard.Failures.empty()) << heard.Failures.front();
    ASSERT_EQ(*heard.Area, box);
    // Checked before Differing, which indexes Pixels by the size of the box without looking at its
    // length.
    ASSERT_EQ(heard.Pixels.size(), 60u * 60u);
    EXPECT_EQ(Differing(heard, box, tap.Shot()), 0);
    // One node belongs to the tap and one to the reader. Once the reader is reset below, the count
    // must fall back to 1.
    EXPECT_EQ(mutter.CastNodes(), 2);

    // A still screen sends no frame: the latest answers.
    reader->Request(box);
    EXPECT_TRUE(loop.TurnUntil([&] { return heard.Reads == 2; }, 2s));

    reader.reset();
    EXPECT_TRUE(Eventually([&] { return mutter.CastNodes() == 1; }, 5s, 20ms)) << "the reader's stream outlived it";
}

TEST_F(MutterScreenCast, AMovingBoxIsAnsweredAtOnceFromAreasCastAheadOfItWithWhatTheScreenShows) {
    HeadlessMutter mutter({640, 480});
    ScreenCastTap tap(mutter);
    EnterEnvironment(mutter.ClientEnvironment());
    XConnection x(mutter.XDisplayName());
    // Something to read that tells one place from another: stripes.
    for (int stripe = 0; stripe < 8; ++stripe) {
        // Stripes 40 pixels wide start every 80 pixels, each in its own colour: stripe 1 covers x
        // from 80 to 120 in 0x406080. A read taken from the wrong column therefore differs from
        // the shot.
        Shown(x, {stripe * 80, 0, stripe * 80 + 40, 480}, 0x203040u * static_cast<std::uint32_t>(stripe + 1));
    }
    // One still shot serves all 40 ticks, because the disc is just a sequence of boxes asked for
    // and is not drawn.
    const Image screen = StillShotOf([&] { return tap.Shot(); }, 60ms, 10s);
    PollLoop loop;
    Heard heard;
    auto reader = Reader(loop, heard, {0, 0, 640, 480});

    // A disc's boxes as the overlay asks for them, its old and new place in
    // one, bouncing off the screen's edges.
    mask::Box disc{30, 300, 90, 360};
    int stepX = 23;
    int stepY = -9;
    int late = 0;
    int differing = 0;
    std::vector<mask::Box> areas;
    for (int tick = 0; tick < 40; ++tick) {
        // The step is turned round before the move, so the disc stays on the screen. The right
        // edge goes from 90 to 619 in 23 steps; the next would reach 642, past 640, so tick 23
        // goes left.
        if (disc.Left + stepX < 0 || disc.Right + stepX > 640) {
            stepX = -stepX;
        }
        if (disc.Top + stepY < 0 || disc.Bottom + stepY > 480) {
            stepY = -stepY;
        }
        const mask::Box next{disc.Left + stepX, disc.Top + stepY, disc.Right + stepX, disc.Bottom + stepY};
        // The first box unites {30, 300, 90, 360} with {53, 291, 113, 351} to {30, 291, 113, 360}.
        const mask::Box box = disc.United(next);
        disc = next;
        const int before = heard.Reads;
        reader->Request(box);
        // Nothing can be cast ahead of the first request, so tick 0 may wait. From then on a
        // single turn without waiting has to deliver the read, or the tick counts as late.
        if (tick > 0) {
            loop.Turn(0ms);
            late += heard.Reads == before;
        }
        // A late read is still waited for, so that one slow tick is counted once and the pixels
        // are compared on each tick.
        ASSERT_TRUE(loop.TurnUntil([&] { return heard.Reads > before || !heard.Failures.empty(); }, 10s))
            << mutter.Log();
        ASSERT_TRUE(heard.Failures.empty()) << heard.Failures.front();
        ASSERT_EQ(*heard.Area, box);
        differing += Differing(heard, box, screen);
        // The areas come and go as the box moves, so the distinct ones are collected over the
        // whole run and judged at the end.
        for (const mask::Box& area : reader->Areas()) {
            if (std::find(areas.begin(), areas.end(), area) == areas.end()) {
                areas.push_back(area);
            }
        }
        // A tick, long enough for a cast to start on a busy machine.
        loop.TurnUntil([] { return false; }, 200ms);
    }
    EXPECT_EQ(late, 0) << "a box waited for a cast that should have been ahead of it";
    EXPECT_EQ(differing, 0) << "what was read is not what the screen shows";
    EXPECT_GE(areas.size(), 4u) << "the areas did not follow the box";
    for (const mask::Box& area : areas) {
        // The limit is 76800 pixels, a quarter of the screen, while the first box has 83 * 69 =
        // 5727. A reader casting the whole monitor would fail here.
        EXPECT_LT(area.Width() * area.Height(), 640 * 480 / 4) << "an area far larger than the box's neighbourhood";
    }

    reader.reset();
    EXPECT_TRUE(Eventually([&] { return mutter.CastNodes() == 1; }, 5s, 20ms)) << "a cast outlived the reader";
}

TEST_F(MutterScreenCast, BoxesFarApartAreEachCastAndAChangeBeneathEitherIsTold) {
    HeadlessMutter mutter({640, 480});
    ScreenCastTap tap(mutter);
    EnterEnvironment(mutter.ClientEnvironment());
    // A Wayland window repainting at every frame keeps Mutter painting, as
    // a desktop does: Mutter 51 shows an X window's new pixels only at its
    // next paint. Its frames change nothing within the areas.
    ChildOptions inSession;
    inSession.Set = mutter.ClientEnvironment();
    ChildProcess repainting({STREICHER_E2E_PATTERN_WINDOW}, inSession);
    // The child reports on its standard error that its window is up. Waiting for that word makes
    // sure that Mutter is being kept painting before the reader starts.
    ASSERT_TRUE(Eventually([&] { return repainting.StandardError().find("shown") != std::string::npos; }, 10s))
        << "the Wayland window did not show";
    XConnection x(mutter.XDisplayName());
    // A disc left standing by an earlier launch, then the next one's.
    const mask::Box left{20, 20, 80, 80};
    const mask::Box running{540, 380, 600, 440};
    PollLoop loop;
    Heard heard;
    auto reader = Reader(loop, heard, {0, 0, 640, 480});
    for (const mask::Box& box : {left, running}) {
        // The count is taken before the request, so the wait below can't be satisfied by the read
        // of the box before.
        const int before = heard.Reads;
        reader->Request(box);
        ASSERT_TRUE(loop.TurnUntil([&] { return heard.Reads > before || !heard.Failures.empty(); }, 10s))
            << mutter.Log();
        ASSERT_TRUE(heard.Failures.empty()) << heard.Failures.front();
    }
    // A third runs over the standing one's place, back and on, as the
    // overlay asks for it: its old place and new in one box.
    std::vector<mask::Box> crossing;
    // Nine boxes going left, from {160, 20, 240, 80} to {0, 20, 80, 80}. Each is 80 wide: a disc
    // of 60 and its step of 20.
    for (int x = 160; x >= 0; x -= 20) {
        crossing.push_back({x, 20, x + 80, 80});
    }
    // Fifteen boxes going right again, up to {280, 20, 360, 80}. Here x is the new place, so the
    // old one begins 20 to its left.
    for (int x = 20; x <= 300; x += 20) {
        crossing.push_back({x - 20, 20, x + 60, 80});
    }
    for (const mask::Box& box : crossing) {
        const int before = heard.Reads;
        reader->Request(box);
        ASSERT_TRUE(loop.TurnUntil([&] { return heard.Reads > before || !heard.Failures.empty(); }, 10s));
        ASSERT_TRUE(heard.Failures.empty()) << heard.Failures.front();
    }
    const std::vector<mask::Box> areas = reader->Areas();
    for (const mask::Box& box : {left, running}) {
        // The intersection equals the box just when the area holds all of it, so two areas that
        // each cover a part do not count.
        EXPECT_TRUE(std::any_of(areas.begin(), areas.end(),
                                [&](const mask::Box& area) { return area.Intersected(box) == box; }))
            << "a disc's place is cast no more";
    }

    for (const mask::Box& box : {left, running}) {
        // Changes told earlier are dropped, so that what is found below was told after this window
        // was shown.
        heard.Changes.clear();
        Shown(x, {box.Left + 10, box.Top + 10, box.Left + 40, box.Top + 40}, 0xC0FFEE);
        // The point sampled, 25 in from the corner of the box, lies inside the window, which spans
        // 10 to 40. Seeing it through the tap first separates a screen that never changed from a
        // reader that did not tell.
        ASSERT_TRUE(Eventually(
            [&] { return (tap.Shot().At({box.Left + 25, box.Top + 25}) & 0xFFFFFF) == 0xC0FFEEu; }, 5s))
            << "the screen did not show the change";
        EXPECT_TRUE(loop.TurnUntil(
            [&] {
                // An overlap is enough, as the box told need not match the window's own.
                return std::any_of(heard.Changes.begin(), heard.Changes.end(),
                                   [&](const mask::Box& change) { return !change.Intersected(box).Empty(); });
            },
            5s))
            << "a change beneath the disc at " << box.Left << "," << box.Top << " went untold";
    }
}

TEST_F(MutterScreenCast, ASessionWithoutPipeWireFailsOnceSayingSo) {
    HeadlessMutter mutter({320, 240}, false);
    EnterEnvironment(mutter.ClientEnvironment());
    PollLoop loop;
    Heard heard;
    auto reader = Reader(loop, heard, {0, 0, 320, 240});
    reader->Request({0, 0, 10, 10});
    EXPECT_TRUE(loop.TurnUntil([&] { return !heard.Failures.empty(); }, 10s));
    // Turning on for a while gives a second failure time to arrive, which the count below would
    // then show.
    loop.TurnUntil([] { return false; }, 200ms);
    ASSERT_EQ(heard.Failures.size(), 1u);
    EXPECT_EQ(heard.Failures[0].find('\n'), std::string::npos) << heard.Failures[0];
    // Mutter's own words, which name PipeWire in its own spelling.
    std::string reason = heard.Failures[0];
    // The character is taken as unsigned because tolower is undefined for negative values other
    // than EOF, and the message may hold bytes beyond ASCII.
    std::transform(reason.begin(), reason.end(), reason.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_NE(reason.find("pipewire"), std::string::npos) << heard.Failures[0];
    EXPECT_EQ(heard.Reads, 0);
}

TEST_F(MutterScreenCast, MutterGoneFailsOnceAndAStoppedMutterStopsNoTurn) {
    HeadlessMutter mutter({320, 240});
    EnterEnvironment(mutter.ClientEnvironment());
    PollLoop loop;
    Heard heard;
    auto reader = Reader(loop, heard, {0, 0, 320, 240});
    reader->Request({0, 0, 10, 10});
    // The cast has to be running before Mutter is stopped, so that what follows tests a working
    // reader and not one still starting.
    ASSERT_TRUE(loop.TurnUntil([&] { return heard.Reads > 0; }, 10s));

    // A stopped process keeps its connections open, so the reader meets silence here and not a
    // disconnection.
    kill(mutter.MutterPid(), SIGSTOP);
    reader->Request({0, 0, 10, 10});
    const auto start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration longest{};
    for (int turn = 0; turn < 100; ++turn) {
        const auto before = std::chrono::steady_clock::now();
        loop.Turn(10ms);
        // The longest single turn is kept, since one blocking turn could hide in the total. A
        // hundred turns of 10 ms take about a second when nothing arrives.
        longest = std::max(longest, std::chrono::steady_clock::now() - before);
    }
    kill(mutter.MutterPid(), SIGCONT);
    EXPECT_LT(longest, 200ms) << "a turn waited on Mutter";
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);

    // SIGKILL can't be caught, so Mutter has no chance to close the session itself and the reader
    // must notice the loss on its own.
    kill(mutter.MutterPid(), SIGKILL);
    EXPECT_TRUE(loop.TurnUntil([&] { return !heard.Failures.empty(); }, 10s));
    loop.TurnUntil([] { return false; }, 300ms);
    ASSERT_EQ(heard.Failures.size(), 1u);
    EXPECT_EQ(heard.Failures[0].find('\n'), std::string::npos) << heard.Failures[0];
}

}  // namespace

namespace {

constexpr const char* SessionInterface = "org.gnome.Mutter.ScreenCast.Session";
constexpr const char* StreamInterface = "org.gnome.Mutter.ScreenCast.Stream";

// The fake Mutter and the reader share loop_, so turning it serves both sides. Members are
// destroyed in reverse order, so session_ outlives the loop, and the readers, being locals of the
// tests, go before all of them.
class PlayedMutter : public ::testing::Test {
protected:
    void SetUp() override { session_.Enter(); }

    bool TurnUntilHeard() {
        return loop_.TurnUntil([&] { return heard_.Reads > 0 || !heard_.Failures.empty(); }, 10s);
    }
    // Whether every pixel read is the word.
    bool AllRead(std::uint32_t pixel) const {
        // The test for emptiness is needed because all_of is true for an empty range, which would
        // pass when nothing was read.
        return !heard_.Pixels.empty() &&
               std::all_of(heard_.Pixels.begin(), heard_.Pixels.end(), [&](std::uint32_t p) { return p == pixel; });
    }

    PipeWireSession session_;
    PollLoop loop_;
    Heard heard_;
};

TEST_F(PlayedMutter, SignalsSentStraightToTheReaderByAnotherClientAreNotMuttersNorTheBuss) {
    // The two sources differ in colour alone, so the pixels read tell whose stream the reader
    // took.
    VideoSource mutters({.Pixel = 0x00ff00});
    VideoSource others({.Pixel = 0xff0000});
    FakeMutter mutter(loop_);
    auto reader = Reader(loop_, heard_, {0, 0, 320, 240});
    reader->Request({10, 10, 30, 30});
    // The false signals are sent once the cast has been started and before its stream is
    // announced, while the reader still waits for a node.
    ASSERT_TRUE(loop_.TurnUntil([&] { return mutter.Started() || !heard_.Failures.empty(); }, 10s));
    ASSERT_TRUE(heard_.Failures.empty()) << heard_.Failures.front();

    SendStraight(loop_, mutter.Caller(), FakeMutter::SessionPath, SessionInterface, "Closed", "");
    // The arguments are the name, its old owner and its new one. An empty new owner says that the
    // name has left the bus, which would mean that Mutter is gone.
    SendStraight(loop_, mutter.Caller(), "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameOwnerChanged", "sss",
                 "org.gnome.Mutter.ScreenCast", ":1.1", "");
    SendStraight(loop_, mutter.Caller(), FakeMutter::StreamPath, StreamInterface, "PipeWireStreamAdded", "u",
                 others.Node());
    // The true stream is announced last, so a reader that believed the signal above would already
    // hold the other node.
    mutter.Announce(mutters.Node());
    ASSERT_TRUE(TurnUntilHeard()) << session_.Log();
    ASSERT_TRUE(heard_.Failures.empty()) << heard_.Failures.front();
    EXPECT_TRUE(AllRead(0x00ff00)) << "the reader took another client's stream for Mutter's";
}

TEST_F(PlayedMutter, ACastThatNeverStartsFailsOnceSayingSo) {
    struct Case {
        const char* name;
        bool announced;
        bool elsewhere;  // on another stream's path than RecordArea's
        // The start of the expected message, not the whole of it.
        const char* reason;
    };
    const Case cases[] = {
        {"no stream announced", false, false, "Mutters Bildschirmübertragung beginnt nicht: binnen 1 s nennt Mutter"},
        {"another stream's announced", true, true, "Mutters Bildschirmübertragung beginnt nicht: binnen 1 s nennt Mutter"},
        {"a node that sends nothing", true, false, "Mutters Bildschirmübertragung sendet binnen 1 s kein Bild"},
    };
    // This node exists but sends no frames, so the third case gets past the announcement and fails
    // at the next step.
    VideoSource silent({.Sends = false});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        heard_ = {};
        FakeMutter mutter(loop_);
        if (c.announced) {
            mutter.Node = silent.Node();
        }
        mutter.AnnouncesElsewhere = c.elsewhere;
        // The limit of 1 s also appears in the expected messages, so both must change together.
        auto reader = Reader(loop_, heard_, {0, 0, 320, 240}, 1s);
        reader->Request({0, 0, 10, 10});
        EXPECT_TRUE(loop_.TurnUntil([&] { return !heard_.Failures.empty(); }, 10s)) << "no failure";
        loop_.TurnUntil([] { return false; }, 300ms);
        ASSERT_EQ(heard_.Failures.size(), 1u);
        EXPECT_EQ(heard_.Failures[0].find('\n'), std::string::npos) << heard_.Failures[0];
        // A search backwards from position 0 can match only at the start, so this asks whether the
        // message begins with the reason.
        EXPECT_EQ(heard_.Failures[0].rfind(c.reason, 0), 0u) << heard_.Failures[0];
        EXPECT_EQ(heard_.Reads, 0);
    }
}

TEST_F(PlayedMutter, AStreamOfAnyFrameRateIsReadAndOneOfAnotherFormatFailsNamingIt) {
    struct Case {
        const char* name;
        VideoOffer offer;
        const char* reason;  // none: read
    };
    // RGBx is offered at two of the frame rates that BGRx is read at, so the refusal is tied to
    // the format and not to the rate.
    const Case cases[] = {
        {"BGRx as Mutter sends it", {.Format = SPA_VIDEO_FORMAT_BGRx, .Rate = {0, 1}, .Pixel = 0x123456}, nullptr},
        {"BGRx at 20/1", {.Format = SPA_VIDEO_FORMAT_BGRx, .Rate = {20, 1}, .Pixel = 0x654321}, nullptr},
        {"BGRA at 60/1", {.Format = SPA_VIDEO_FORMAT_BGRA, .Rate = {60, 1}, .Pixel = 0xff00ff}, nullptr},
        {"RGBx", {.Format = SPA_VIDEO_FORMAT_RGBx, .Rate = {0, 1}, .Pixel = 0x00ff00}, "RGBx"},
        {"RGBx at 20/1", {.Format = SPA_VIDEO_FORMAT_RGBx, .Rate = {20, 1}, .Pixel = 0x00ff00}, "RGBx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty record; the reader that wrote to it went at the end of
        // the round before.
        heard_ = {};
        VideoSource source(c.offer);
        FakeMutter mutter(loop_);
        mutter.Node = source.Node();
        auto reader = Reader(loop_, heard_, {0, 0, 320, 240});
        reader->Request({0, 0, 10, 10});
        ASSERT_TRUE(TurnUntilHeard()) << "neither a read nor a failure\n" << session_.Log();
        if (c.reason == nullptr) {
            ASSERT_TRUE(heard_.Failures.empty()) << heard_.Failures.front();
            EXPECT_TRUE(AllRead(c.offer.Pixel & 0xFFFFFF));
        } else {
            loop_.TurnUntil([] { return false; }, 300ms);
            ASSERT_EQ(heard_.Failures.size(), 1u);
            // The failure has to name the format refused, wherever in the message it stands.
            EXPECT_NE(heard_.Failures[0].find(c.reason), std::string::npos) << heard_.Failures[0];
            EXPECT_EQ(heard_.Failures[0].find('\n'), std::string::npos) << heard_.Failures[0];
            EXPECT_EQ(heard_.Reads, 0);
        }
    }
}

}  // namespace
