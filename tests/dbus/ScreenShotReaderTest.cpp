// The reader of KWin's ScreenShot2 against a KWin of the test's own on a
// session bus of the test's own.
#include "backends/kwin/ScreenShotReader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>
#include <optional>
#include <string>
#include <vector>

#include "FakeKWin.h"
#include "PollLoop.h"
#include "PrivateSessionBus.h"

using namespace std::chrono_literals;

namespace {

// What the tests keep of a picture: its measures and a verdict on its pixels, judged while the
// picture is at hand.
struct Arrival {
    mask::Box Area;
    int Width = 0;
    int Height = 0;
    bool Right = true;  // every pixel the one KWin showed there
};

// The members' order matters: the bus is up and in the environment before a test makes its fake or
// its reader, and both are locals of the test, gone before the loop and the bus. The reader's
// callbacks write into the fixture.
class ScreenShotReaderTest : public ::testing::Test {
protected:
    // The patience is how long the reader waits for a picture; tests of a silent KWin shorten it.
    std::unique_ptr<kwin::ScreenShotReader> Reader(std::chrono::milliseconds patience = 5s) {
        return std::make_unique<kwin::ScreenShotReader>(
            loop_,
            overlay::ReaderEvents{
                .Arrived =
                    [this](const overlay::Read& read) {
                        Arrival arrival{read.Area, read.Pixels.Width, read.Pixels.Height};
                        // Taken from the picture and not from scale_, so that a picture captured
                        // before a change of scale is still checked against the right pixels: 120
                        // wide for a box of 60 gives 2. The max keeps an empty box from dividing
                        // by zero.
                        const int scale = read.Pixels.Width / std::max(1, read.Area.Width());
                        for (int y = 0; y < read.Pixels.Height; ++y) {
                            for (int x = 0; x < read.Pixels.Width; ++x) {
                                arrival.Right = arrival.Right && read.Pixels.At(x, y) ==
                                                                     FakeKWin::PixelAt(read.Area.Left * scale + x,
                                                                                       read.Area.Top * scale + y);
                            }
                        }
                        // Recorded before the hook runs, so the hook can tell by the count which
                        // arrival it is in.
                        arrived_.push_back(arrival);
                        whenArrived_();
                    },
                .Failed = [this](const std::string& reason) { failures_.push_back(reason); },
                .Scale = [this] { return scale_; },
            },
            patience);
    }

    // A failure ends the turning early instead of using up the five seconds; the second condition
    // then makes the result false unless enough pictures had come.
    bool TurnUntilArrived(std::size_t count) {
        return loop_.TurnUntil([&] { return arrived_.size() >= count || !failures_.empty(); }, 5s) &&
               arrived_.size() >= count;
    }

    PrivateSessionBus session_;
    PollLoop loop_;
    std::vector<Arrival> arrived_;
    std::vector<std::string> failures_;
    int scale_ = 1;  // the output's, as the reader's owner knows it
    std::function<void()> whenArrived_ = [] {};  // the owner, within each arrival
};

// The process's resident memory, in bytes.
std::size_t Resident() {
    // The second number in statm is the resident set, counted in pages.
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    std::size_t resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Pixels and reply travel separately, so both orders must lead to the same single arrival. Each
// round has a fake and a reader of its own.
TEST_F(ScreenShotReaderTest, ThePixelsOfTheBoxArriveThroughTheLoopWhicheverComesFirst) {
    for (const auto answer : {FakeKWin::Answer::PixelsThenReply, FakeKWin::Answer::ReplyThenPixels}) {
        FakeKWin kwin(loop_, 4);
        kwin.Answers = answer;
        arrived_.clear();
        auto reader = Reader();
        reader->Request({100, 200, 160, 260});
        // Nothing may be reported before the loop turns, or an owner would be called back in the
        // middle of its own Request.
        EXPECT_TRUE(arrived_.empty()) << "told from within Request";
        ASSERT_TRUE(TurnUntilArrived(1)) << (failures_.empty() ? "" : failures_.front());
        ASSERT_EQ(arrived_.size(), 1u);
        EXPECT_EQ(arrived_[0].Area, (mask::Box{100, 200, 160, 260}));
        EXPECT_EQ(arrived_[0].Width, 60);
        EXPECT_EQ(arrived_[0].Height, 60);
        EXPECT_TRUE(arrived_[0].Right);
        ASSERT_EQ(kwin.Calls.size(), 1u);
        EXPECT_EQ(kwin.Calls[0].Area, (mask::Box{100, 200, 160, 260}));
        EXPECT_TRUE(kwin.Calls[0].NativeResolution);
        // Version 4 knows no hide-caller-windows.
        EXPECT_FALSE(kwin.Calls[0].HideCallerWindows);
        EXPECT_TRUE(failures_.empty());
    }
}

// The same request as to version 4, but here the option must be sent along.
TEST_F(ScreenShotReaderTest, FromVersionFiveTheCallersOwnSurfacesAreLeftOut) {
    FakeKWin kwin(loop_, 5);
    auto reader = Reader();
    reader->Request({0, 0, 60, 60});
    ASSERT_TRUE(TurnUntilArrived(1));
    ASSERT_EQ(kwin.Calls.size(), 1u);
    EXPECT_TRUE(kwin.Calls[0].HideCallerWindows);
}

TEST_F(ScreenShotReaderTest, AScaledOutputGivesItsOwnPixels) {
    FakeKWin kwin(loop_, 4);
    // The fake's scale sets what is delivered, the fixture's scale_ what the reader is told to
    // expect; here they agree, and a box of 60 × 60 yields 120 × 120.
    kwin.Scale = 2;
    scale_ = 2;
    auto reader = Reader();
    reader->Request({10, 20, 70, 80});
    ASSERT_TRUE(TurnUntilArrived(1));
    EXPECT_EQ(arrived_[0].Area, (mask::Box{10, 20, 70, 80}));
    EXPECT_EQ(arrived_[0].Width, 120);
    EXPECT_EQ(arrived_[0].Height, 120);
    EXPECT_TRUE(arrived_[0].Right);
    // The output's scale falls while a capture is under way: its picture,
    // taken at the scale before, still counts.
    kwin.Answers = FakeKWin::Answer::ReplyThenPixels;
    reader->Request({10, 20, 70, 80});
    // Changed after the request and before the loop turns. Held against the new scale, the bound
    // would be 60 × 60 and the picture of 120 × 120 would be refused.
    scale_ = 1;
    ASSERT_TRUE(TurnUntilArrived(2)) << failures_.front();
    EXPECT_EQ(arrived_[1].Width, 120);
    EXPECT_TRUE(failures_.empty());
}

// The byte bounds in the messages are padded rows times height: 180 × 4 = 720 rounds up to 768,
// times 180 is 138240; at scale 2, 360 × 4 = 1440 rounds up to 1472, times 360 is 529920.
TEST_F(ScreenShotReaderTest, APictureLargerThanTheBoxAtTheOutputsScaleIsRefusedUnreadAndItsMemoryGoes) {
    using Answer = FakeKWin::Answer;
    struct Case {
        const char* Name;
        Answer Answers;
        int KWinScale;
        int OutputScale;
        mask::Box Box;
        // The reply and the pixels come by two ways, the bus and the pipe:
        // a busy machine may deliver the later one first, and the picture
        // is refused for what arrives first.
        std::vector<std::string> Reasons;
    };
    for (const Case& c : {
             Case{"huge, the reply first", Answer::HugeReplyThenPixels, 1, 1, {0, 0, 180, 180},
                  {"KWin liefert ein Bild von 8000 × 8000 Pixeln, wo höchstens 180 × 180 zu erwarten sind.",
                   "KWin liefert mehr als 138240 Bytes für ein Bild von höchstens 180 × 180 Pixeln."}},
             Case{"huge, the pixels first", Answer::HugePixelsThenReply, 1, 1, {0, 0, 180, 180},
                  {"KWin liefert mehr als 138240 Bytes für ein Bild von höchstens 180 × 180 Pixeln.",
                   "KWin liefert ein Bild von 8000 × 8000 Pixeln, wo höchstens 180 × 180 zu erwarten sind."}},
             Case{"huge on a doubled output", Answer::HugeReplyThenPixels, 1, 2, {0, 0, 180, 180},
                  {"KWin liefert ein Bild von 8000 × 8000 Pixeln, wo höchstens 360 × 360 zu erwarten sind.",
                   "KWin liefert mehr als 529920 Bytes für ein Bild von höchstens 360 × 360 Pixeln."}},
             Case{"doubled on an output that is not", Answer::ReplyThenPixels, 2, 1, {10, 20, 70, 80},
                  {"KWin liefert ein Bild von 120 × 120 Pixeln, wo höchstens 60 × 60 zu erwarten sind."}},
         }) {
        SCOPED_TRACE(c.Name);
        failures_.clear();
        arrived_.clear();
        // Measured anew for each case, since memory the process keeps from one case would
        // otherwise count against the next.
        const std::size_t before = Resident();
        {
            FakeKWin kwin(loop_, 4);
            kwin.Answers = c.Answers;
            kwin.Scale = c.KWinScale;
            scale_ = c.OutputScale;
            auto reader = Reader();
            reader->Request(c.Box);
            // Failing is the expected end here, so the wait is for a failure and not through
            // TurnUntilArrived.
            ASSERT_TRUE(loop_.TurnUntil([&] { return !failures_.empty(); }, 10s)) << "the picture was taken";
            ASSERT_EQ(failures_.size(), 1u);
            EXPECT_NE(std::find(c.Reasons.begin(), c.Reasons.end(), failures_[0]), c.Reasons.end()) << failures_[0];
            EXPECT_TRUE(arrived_.empty());
            // Only the two huge answers set HugeEnded; the doubled picture goes through the
            // ordinary write.
            if (c.Answers != Answer::ReplyThenPixels) {
                // The reader let go of the pipe as soon as it knew.
                ASSERT_TRUE(loop_.TurnUntil([&] { return kwin.HugeEnded; }, 10s));
                // 4 MiB out of 256,000,000 bytes: far more than the reader's bound and a pipe's
                // buffer need, yet far too little for the whole picture to have been read.
                EXPECT_LT(kwin.HugeBytesWritten, std::size_t{4} << 20);
            }
        }
        // Taken after the block has destroyed reader and fake. The 16 MiB leave room for ordinary
        // allocation, while a picture kept in memory would exceed them many times over.
        EXPECT_LT(Resident(), before + (std::size_t{16} << 20)) << "of " << before << " bytes before";
    }
}

// The owner asks again while the reader is still inside its callback, so the reader must already
// be ready for a new request at that point.
TEST_F(ScreenShotReaderTest, ABoxAskedForFromWithinArrivedIsCapturedNext) {
    FakeKWin kwin(loop_, 4);
    auto reader = Reader();
    whenArrived_ = [&] {
        // Only the first arrival asks again; without the condition each picture would bring on
        // another.
        if (arrived_.size() == 1) {
            reader->Request({120, 90, 180, 150});
        }
    };
    reader->Request({0, 0, 60, 60});
    ASSERT_TRUE(TurnUntilArrived(2)) << (failures_.empty() ? "" : failures_.front());
    // The condition never holds, so this just turns the loop for 50 ms, in which a surplus capture
    // or arrival would show.
    loop_.TurnUntil([] { return false; }, 50ms);
    ASSERT_EQ(kwin.Calls.size(), 2u);
    EXPECT_EQ(kwin.Calls[1].Area, (mask::Box{120, 90, 180, 150}));
    ASSERT_EQ(arrived_.size(), 2u);
    EXPECT_EQ(arrived_[1].Area, (mask::Box{120, 90, 180, 150}));
    EXPECT_TRUE(arrived_[1].Right);
}

// Each way of failing must end in one message, and a reader that has failed must stay quiet even
// when asked again. The reasons are beginnings, compared as prefixes, because some messages go on
// with text from the bus.
TEST_F(ScreenShotReaderTest, AFailureIsToldOnceWithKWinsReasonAndTheReaderAsksNoMore) {
    struct Case {
        const char* name;
        std::optional<FakeKWin::Answer> answer;  // none: no KWin on the bus
        bool kwinGoes;                           // KWin ends while the capture is under way
        const char* reason;
    };
    const Case cases[] = {
        {"refused", FakeKWin::Answer::Refuse, false,
         "KWin gibt das Bild unter der Scheibe nur Programmen heraus, die KDE an ihrem Desktop-Eintrag kennt: "
         "Installieren Sie Streicher"},
        // KWin 6.7 without OpenGL.
        {"cancelled", FakeKWin::Answer::Cancel, false,
         "KWin gibt auf diesem Desktop keine Bildschirmfotos heraus, und nur mit ihnen zeigt Streicher die Scheibe "
         "unter KDE Plasma: KWin stellt den Bildschirm in Software dar (ohne OpenGL), oder sein Effekt für "
         "Bildschirmfotos ist abgeschaltet. KWin: org.kde.KWin.ScreenShot2.Error.Cancelled: Screenshot got "
         "cancelled."},
        {"short", FakeKWin::Answer::ShortPixels, false, "KWin liefert 14160 statt 14400 Bytes für das Bild."},
        {"too slow", FakeKWin::Answer::Silent, false, "KWin hat das Bild nicht binnen 0,3 s geliefert."},
        {"absent", std::nullopt, false, "KWin bietet org.kde.KWin.ScreenShot2 nicht an (org.freedesktop.DBus.Error.ServiceUnknown"},
        {"gone", FakeKWin::Answer::Silent, true, "KWin gibt kein Bild des Bildschirms heraus (org.freedesktop.DBus.Error.NoReply"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        failures_.clear();
        arrived_.clear();
        // Empty for the absent case, and resettable for the one where KWin goes. Declared before
        // the reader, so the reader is destroyed first.
        std::optional<FakeKWin> kwin;
        if (c.answer) {
            kwin.emplace(loop_, 4);
            kwin->Answers = *c.answer;
        }
        // 300 ms is the 0,3 s in the message about slowness.
        auto reader = Reader(300ms);
        reader->Request({0, 0, 60, 60});
        EXPECT_TRUE(failures_.empty()) << "told from within Request";
        if (c.kwinGoes) {
            // Once the call is recorded, the capture is surely under way; resetting earlier could
            // turn this case into the absent one.
            ASSERT_TRUE(loop_.TurnUntil([&] { return !kwin->Calls.empty(); }, 5s));
            kwin.reset();
        }
        ASSERT_TRUE(loop_.TurnUntil([&] { return !failures_.empty(); }, 5s));
        // The second request comes after the failure. The loop then turns for 400 ms, longer than
        // the patience, so that even a second timeout would show up as a second failure.
        reader->Request({0, 0, 60, 60});
        loop_.TurnUntil([] { return false; }, 400ms);
        ASSERT_EQ(failures_.size(), 1u);
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test.
        EXPECT_EQ(failures_[0].rfind(c.reason, 0), 0u) << failures_[0];
        EXPECT_EQ(failures_[0].find('\n'), std::string::npos);
        if (c.answer == FakeKWin::Answer::Refuse) {
            // KWin's own words close it.
            EXPECT_NE(failures_[0].find("KWin: org.kde.KWin.ScreenShot2.Error.NoAuthorized: The process is not "
                                        "authorized to take a screenshot."),
                      std::string::npos)
                << failures_[0];
        }
        EXPECT_TRUE(arrived_.empty());
        if (kwin) {
            // The one call is that of the first request; the second must not have reached KWin.
            EXPECT_EQ(kwin->Calls.size(), 1u);
        }
    }
}

// A KWin that has given pictures and then cancels one has not lost its
// screenshots for good: the box tells what it said, not that it has none.
TEST_F(ScreenShotReaderTest, ACancelAfterPicturesIsToldAsKWinsOwnError) {
    FakeKWin kwin(loop_, 5);
    auto reader = Reader();
    reader->Request({0, 0, 60, 60});
    ASSERT_TRUE(TurnUntilArrived(1));
    // The first picture has come by now. The same error from a KWin that had given none is told at
    // length, as in the cancelled case above; here KWin's error is passed on in the general
    // message.
    kwin.Answers = FakeKWin::Answer::Cancel;
    reader->Request({0, 0, 60, 60});
    ASSERT_TRUE(loop_.TurnUntil([&] { return !failures_.empty(); }, 5s));
    EXPECT_EQ(failures_[0], "KWin gibt kein Bild des Bildschirms heraus (org.kde.KWin.ScreenShot2.Error.Cancelled: "
                            "Screenshot got cancelled).");
}

}  // namespace

namespace {

// The probe waits for its answer; the KWin of the test answers from the
// loop, turned meanwhile.
dbus::ServiceLook LookWhileTurning(PollLoop& loop) {
    // The probe blocks, so it runs on a thread of its own while this one turns the loop in which
    // the fake answers. Only done is shared during the run.
    std::atomic<bool> done = false;
    dbus::ServiceLook look;
    std::thread probe([&] {
        look = kwin::LookAtScreenShot(1s);
        done = true;
    });
    // The probe's end wakes no poll: the loop turns in short steps.
    loop.TurnUntil([&] { return done.load(); }, 5s, 10ms);
    // The join comes before look is read, as the other thread writes it, and also when the five
    // seconds ran out.
    probe.join();
    return look;
}

bool OfferedWhileTurning(PollLoop& loop) {
    return LookWhileTurning(loop).Offered;
}

TEST(ScreenShotOfferedTest, OnlyAKWinThatAnswersOnTheSessionBusOffersScreenshots) {
    {
        PrivateSessionBus session;
        PollLoop loop;
        {
            FakeKWin kwin(loop, 4);
            EXPECT_TRUE(OfferedWhileTurning(loop));
        }
        // The bus still runs but the fake has gone with its block, so the name has no owner.
        EXPECT_FALSE(OfferedWhileTurning(loop)) << "no KWin on the bus";
    }
    const char* previous = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Copied, because setenv may invalidate the pointer that getenv gave.
    const std::string kept = previous != nullptr ? previous : "";
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    // Called without a second thread: there is no fake here whose answer would need the loop.
    EXPECT_FALSE(kwin::LookAtScreenShot(1s).Offered) << "no session bus";
    if (previous != nullptr) {
        setenv("DBUS_SESSION_BUS_ADDRESS", kept.c_str(), 1);
    } else {
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
}

// KWin 6.3 without OpenGL is on the bus, and its ScreenShot2 is not: what
// it answers is told, for the box to say that this KWin gives out no
// screenshots. Without KWin on the bus there is nobody's answer to tell.
TEST(ScreenShotOfferedTest, AKWinWithoutScreenshotsIsToldApartFromNoKWin) {
    PrivateSessionBus session;
    PollLoop loop;
    {
        // Without a version the name is taken but no object is registered, so sd-bus itself
        // answers with UnknownObject.
        FakeKWin kwin(loop, std::nullopt);
        const dbus::ServiceLook look = LookWhileTurning(loop);
        EXPECT_FALSE(look.Offered);
        EXPECT_EQ(look.OwnerAnswered.rfind("org.freedesktop.DBus.Error.UnknownObject: ", 0), 0u) << look.OwnerAnswered;
    }
    const dbus::ServiceLook none = LookWhileTurning(loop);
    EXPECT_FALSE(none.Offered);
    // Empty although nothing is offered: that, next to the case above, is how an absent KWin is
    // told from one without screenshots.
    EXPECT_EQ(none.OwnerAnswered, "");
    {
        FakeKWin kwin(loop, 5);
        // An owner that offers the service leaves no error text either, so the text alone does not
        // say whether screenshots are offered.
        EXPECT_EQ(LookWhileTurning(loop).OwnerAnswered, "");
    }
}

}  // namespace
