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
#include "harness/Eventually.h"
#include "harness/FakeMutter.h"
#include "harness/HeadlessMutter.h"
#include "harness/PipeWireSession.h"
#include "harness/ScreenCastTap.h"
#include "harness/VideoSource.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

// The reader's own environment: the session's bus and PipeWire.
void EnterSession(const HeadlessMutter& mutter) {
    for (const std::string& assignment : mutter.ClientEnvironment()) {
        const auto equals = assignment.find('=');
        setenv(assignment.substr(0, equals).c_str(), assignment.substr(equals + 1).c_str(), 1);
    }
}

struct Heard {
    std::vector<std::string> Failures;
    std::optional<mask::Box> Area;
    std::vector<std::uint32_t> Pixels;
    int Reads = 0;
};

std::unique_ptr<screencast::MutterScreenCast> Reader(
    PollLoop& loop, Heard& heard, const mask::Box& monitor,
    std::chrono::milliseconds patience = screencast::MutterScreenCast::StepLimit) {
    return std::make_unique<screencast::MutterScreenCast>(
        loop,
        overlay::ReaderEvents{.Arrived =
                               [&heard](const overlay::Read& read) {
                                   ++heard.Reads;
                                   heard.Area = read.Area;
                                   heard.Pixels.clear();
                                   for (int y = 0; y < read.Pixels.Height; ++y) {
                                       for (int x = 0; x < read.Pixels.Width; ++x) {
                                           heard.Pixels.push_back(read.Pixels.At(x, y) & 0xFFFFFF);
                                       }
                                   }
                               },
                           .Failed = [&heard](const std::string& reason) { heard.Failures.push_back(reason); }},
        monitor, patience);
}

class MutterScreenCast : public ::testing::Test {
protected:
    void SetUp() override {
        if (const auto missing = Missing(GnomeDesktop::Mutter)) {
            GTEST_SKIP() << *missing;
        }
    }
};

TEST_F(MutterScreenCast, ReadsWhatTheScreenShowsAndTheCastGoesWithTheReader) {
    HeadlessMutter mutter({320, 240});
    ScreenCastTap tap(mutter);
    EnterSession(mutter);
    PollLoop loop;
    Heard heard;
    auto reader = Reader(loop, heard, {0, 0, 320, 240});
    const mask::Box box{100, 50, 160, 110};
    reader->Request(box);
    ASSERT_TRUE(loop.TurnUntil([&] { return heard.Reads > 0 || !heard.Failures.empty(); }, 10s)) << mutter.Log();
    ASSERT_TRUE(heard.Failures.empty()) << heard.Failures.front();
    ASSERT_EQ(*heard.Area, box);
    ASSERT_EQ(heard.Pixels.size(), 60u * 60u);
    const Image shot = tap.Shot();
    int differing = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 60; ++x) {
            differing += heard.Pixels[static_cast<std::size_t>(y * 60 + x)] != shot.At({box.Left + x, box.Top + y});
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(mutter.CastNodes(), 2);

    // A still screen sends no frame: the latest answers.
    reader->Request(box);
    EXPECT_TRUE(loop.TurnUntil([&] { return heard.Reads == 2; }, 2s));

    reader.reset();
    EXPECT_TRUE(Eventually([&] { return mutter.CastNodes() == 1; }, 5s, 20ms)) << "the reader's stream outlived it";
}

TEST_F(MutterScreenCast, ASessionWithoutPipeWireFailsOnceSayingSo) {
    HeadlessMutter mutter({320, 240}, false);
    EnterSession(mutter);
    PollLoop loop;
    Heard heard;
    auto reader = Reader(loop, heard, {0, 0, 320, 240});
    reader->Request({0, 0, 10, 10});
    EXPECT_TRUE(loop.TurnUntil([&] { return !heard.Failures.empty(); }, 10s));
    loop.TurnUntil([] { return false; }, 200ms);
    ASSERT_EQ(heard.Failures.size(), 1u);
    EXPECT_EQ(heard.Failures[0].find('\n'), std::string::npos) << heard.Failures[0];
    // Mutter's own words, which name PipeWire in its own spelling.
    std::string reason = heard.Failures[0];
    std::transform(reason.begin(), reason.end(), reason.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_NE(reason.find("pipewire"), std::string::npos) << heard.Failures[0];
    EXPECT_EQ(heard.Reads, 0);
}

TEST_F(MutterScreenCast, MutterGoneFailsOnceAndAStoppedMutterStopsNoTurn) {
    HeadlessMutter mutter({320, 240});
    EnterSession(mutter);
    PollLoop loop;
    Heard heard;
    auto reader = Reader(loop, heard, {0, 0, 320, 240});
    reader->Request({0, 0, 10, 10});
    ASSERT_TRUE(loop.TurnUntil([&] { return heard.Reads > 0; }, 10s));

    kill(mutter.MutterPid(), SIGSTOP);
    reader->Request({0, 0, 10, 10});
    const auto start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration longest{};
    for (int turn = 0; turn < 100; ++turn) {
        const auto before = std::chrono::steady_clock::now();
        loop.Turn(10ms);
        longest = std::max(longest, std::chrono::steady_clock::now() - before);
    }
    kill(mutter.MutterPid(), SIGCONT);
    EXPECT_LT(longest, 200ms) << "a turn waited on Mutter";
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);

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

class PlayedMutter : public ::testing::Test {
protected:
    void SetUp() override { session_.Enter(); }

    bool TurnUntilHeard() {
        return loop_.TurnUntil([&] { return heard_.Reads > 0 || !heard_.Failures.empty(); }, 10s);
    }
    // Whether every pixel read is the word.
    bool AllRead(std::uint32_t pixel) const {
        return !heard_.Pixels.empty() &&
               std::all_of(heard_.Pixels.begin(), heard_.Pixels.end(), [&](std::uint32_t p) { return p == pixel; });
    }

    PipeWireSession session_;
    PollLoop loop_;
    Heard heard_;
};

TEST_F(PlayedMutter, SignalsSentStraightToTheReaderByAnotherClientAreNotMuttersNorTheBuss) {
    VideoSource mutters({.Pixel = 0x00ff00});
    VideoSource others({.Pixel = 0xff0000});
    FakeMutter mutter(loop_);
    auto reader = Reader(loop_, heard_, {0, 0, 320, 240});
    reader->Request({10, 10, 30, 30});
    ASSERT_TRUE(loop_.TurnUntil([&] { return mutter.Started() || !heard_.Failures.empty(); }, 10s));
    ASSERT_TRUE(heard_.Failures.empty()) << heard_.Failures.front();

    SendStraight(loop_, mutter.Caller(), FakeMutter::SessionPath, SessionInterface, "Closed", "");
    SendStraight(loop_, mutter.Caller(), "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameOwnerChanged", "sss",
                 "org.gnome.Mutter.ScreenCast", ":1.1", "");
    SendStraight(loop_, mutter.Caller(), FakeMutter::StreamPath, StreamInterface, "PipeWireStreamAdded", "u",
                 others.Node());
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
        const char* reason;
    };
    const Case cases[] = {
        {"no stream announced", false, false, "Mutters Bildschirmübertragung beginnt nicht: binnen 1 s nennt Mutter"},
        {"another stream's announced", true, true, "Mutters Bildschirmübertragung beginnt nicht: binnen 1 s nennt Mutter"},
        {"a node that sends nothing", true, false, "Mutters Bildschirmübertragung sendet binnen 1 s kein Bild"},
    };
    VideoSource silent({.Sends = false});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        heard_ = {};
        FakeMutter mutter(loop_);
        if (c.announced) {
            mutter.Node = silent.Node();
        }
        mutter.AnnouncesElsewhere = c.elsewhere;
        auto reader = Reader(loop_, heard_, {0, 0, 320, 240}, 1s);
        reader->Request({0, 0, 10, 10});
        EXPECT_TRUE(loop_.TurnUntil([&] { return !heard_.Failures.empty(); }, 10s)) << "no failure";
        loop_.TurnUntil([] { return false; }, 300ms);
        ASSERT_EQ(heard_.Failures.size(), 1u);
        EXPECT_EQ(heard_.Failures[0].find('\n'), std::string::npos) << heard_.Failures[0];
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
    const Case cases[] = {
        {"BGRx as Mutter sends it", {.Format = SPA_VIDEO_FORMAT_BGRx, .Rate = {0, 1}, .Pixel = 0x123456}, nullptr},
        {"BGRx at 20/1", {.Format = SPA_VIDEO_FORMAT_BGRx, .Rate = {20, 1}, .Pixel = 0x654321}, nullptr},
        {"BGRA at 60/1", {.Format = SPA_VIDEO_FORMAT_BGRA, .Rate = {60, 1}, .Pixel = 0xff00ff}, nullptr},
        {"RGBx", {.Format = SPA_VIDEO_FORMAT_RGBx, .Rate = {0, 1}, .Pixel = 0x00ff00}, "RGBx"},
        {"RGBx at 20/1", {.Format = SPA_VIDEO_FORMAT_RGBx, .Rate = {20, 1}, .Pixel = 0x00ff00}, "RGBx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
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
            EXPECT_NE(heard_.Failures[0].find(c.reason), std::string::npos) << heard_.Failures[0];
            EXPECT_EQ(heard_.Failures[0].find('\n'), std::string::npos) << heard_.Failures[0];
            EXPECT_EQ(heard_.Reads, 0);
        }
    }
}

}  // namespace
