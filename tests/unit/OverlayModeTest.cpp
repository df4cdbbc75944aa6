// An overlay mode: a reader asked for the pixels beneath a change, answering
// later; a shower that shows the picture once the answer is in; the renewal
// of a still picture; failures that reach the owner with their own words.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "backends/overlay/OverlayMode.h"

namespace {

using namespace std::chrono_literals;

// A loop turned by hand: time passes when the test says so.
class HandLoop : public loop::EventLoop {
public:
    std::unique_ptr<loop::Watch> WatchFd(int, Ready, std::function<void()>) override {
        return std::make_unique<loop::Watch>();
    }
    std::unique_ptr<loop::Watch> After(std::chrono::milliseconds delay, std::function<void()> handler) override {
        const int id = next_++;
        timeouts_[id] = {now_ + delay, std::move(handler)};
        return std::make_unique<Timeout>(*this, id);
    }
    std::unique_ptr<loop::Watch> EachTurn(std::function<void()>) override { return std::make_unique<loop::Watch>(); }

    void Pass(std::chrono::milliseconds time) {
        const auto until = now_ + time;
        for (;;) {
            auto due = timeouts_.end();
            for (auto t = timeouts_.begin(); t != timeouts_.end(); ++t) {
                if (t->second.At <= until && (due == timeouts_.end() || t->second.At < due->second.At)) {
                    due = t;
                }
            }
            if (due == timeouts_.end()) {
                break;
            }
            now_ = due->second.At;
            auto handler = std::move(due->second.Handler);
            timeouts_.erase(due);
            handler();
        }
        now_ = until;
    }

private:
    struct Pending {
        std::chrono::milliseconds At;
        std::function<void()> Handler;
    };
    class Timeout : public loop::Watch {
    public:
        Timeout(HandLoop& loop, int id) : loop_(loop), id_(id) {}
        ~Timeout() override { loop_.timeouts_.erase(id_); }

    private:
        HandLoop& loop_;
        int id_;
    };

    std::chrono::milliseconds now_{0};
    int next_ = 0;
    std::map<int, Pending> timeouts_;
};

std::uint32_t Ground(int x, int y) {
    return static_cast<std::uint32_t>(x * 7 + y * 131) & 0xFFFFFFu;
}

// A screen of Ground, answered when the test says.
struct FakeReader : overlay::Reader {
    FakeReader(overlay::ReaderEvents events, FakeReader*& made) : Events(std::move(events)), made_(made) {
        made_ = this;
    }
    ~FakeReader() override { made_ = nullptr; }
    void Request(const mask::Box& box) override { Asked.push_back(box); }
    bool TellsChanges() const override { return Tells; }

    // Answers the last request with the screen as `at` gives it.
    void Answer(std::uint32_t (*at)(int, int) = Ground) {
        const mask::Box box = Asked.back();
        std::vector<std::uint32_t> words(static_cast<std::size_t>(box.Width() * box.Height()));
        const overlay::PixelRows rows{words.data(), box.Width(), box.Height(), static_cast<std::size_t>(box.Width()),
                                   false};
        for (int y = 0; y < box.Height(); ++y) {
            for (int x = 0; x < box.Width(); ++x) {
                rows.At(x, y) = at(box.Left + x, box.Top + y);
            }
        }
        ++Answered;
        Events.Arrived({box, rows});
    }

    overlay::ReaderEvents Events;
    bool Tells = false;
    std::vector<mask::Box> Asked;
    int Answered = 0;

private:
    FakeReader*& made_;
};

struct Shown {
    std::vector<mask::Box> Boxes;
    int Hidden = 0;
    const overlay::OverlayPicture* Picture = nullptr;
    std::optional<std::string> Refuse;
    int Scale = 1;  // the screen's, as the shower sees it now
};

struct FakeShower : overlay::Shower {
    explicit FakeShower(Shown& shown) : shown_(shown) {}
    overlay::OverlayPicture Picture() const override {
        return overlay::OverlayPicture({0, 0, 200, 100}, shown_.Scale, 0xFFFFFFu);
    }
    bool Fits(const overlay::OverlayPicture& picture) const override { return picture.Scale() == shown_.Scale; }
    int Scale() const override { return shown_.Scale; }
    overlay::OverlayPicture::Elsewhere Elsewhere() const override { return overlay::OverlayPicture::Elsewhere::Clear; }
    void Show(const overlay::OverlayPicture& picture, const mask::Box& box) override {
        if (shown_.Refuse) {
            throw std::runtime_error(*shown_.Refuse);
        }
        shown_.Picture = &picture;
        shown_.Boxes.push_back(box);
    }
    void Hide() override { ++shown_.Hidden; }

private:
    Shown& shown_;
};

struct OverlayModeTest : testing::Test {
    OverlayModeTest()
        : mask(200, 100),
          mode(loop, std::make_unique<FakeShower>(shown),
               [this](loop::EventLoop&, overlay::ReaderEvents events) {
                   ++readersMade;
                   return std::make_unique<FakeReader>(std::move(events), reader);
               },
               [this](const std::string& reason) { failures.push_back(reason); }) {}

    void Disc(int left) { mask.XorEllipse(left, 20, left + 60, 80, {0, 0, 200, 100}); }
    bool ShowsInverted(int x, int y) const { return shown.Picture != nullptr && shown.Picture->Shown(x, y); }

    HandLoop loop;
    mask::InversionMask mask;
    Shown shown;
    FakeReader* reader = nullptr;  // while one lives
    int readersMade = 0;
    std::vector<std::string> failures;
    overlay::OverlayMode mode;
};

}  // namespace

TEST_F(OverlayModeTest, AChangeIsShownOnceItsReadArrivesAndOneMadeMeanwhileIsReadNext) {
    Disc(40);
    mode.Present(mask, mask.TakeChange());
    ASSERT_EQ(reader->Asked.size(), 1u);
    EXPECT_TRUE(shown.Boxes.empty()) << "nothing is shown before its pixels are read";
    // A tick while the read is under way: no second request yet.
    Disc(40);
    Disc(50);
    mode.Present(mask, mask.TakeChange());
    ASSERT_EQ(reader->Asked.size(), 1u);
    reader->Answer();
    ASSERT_EQ(shown.Boxes.size(), 1u);
    ASSERT_EQ(reader->Asked.size(), 2u) << "the tick's change is asked for once the first read is in";
    reader->Answer();
    EXPECT_TRUE(ShowsInverted(105, 50));
    EXPECT_FALSE(ShowsInverted(45, 50));
    EXPECT_TRUE(failures.empty());
}

TEST_F(OverlayModeTest, AStillPictureIsHiddenAndReadAfreshUntilTheScreenShowsWhatLiesBeneath) {
    Disc(40);
    mode.Present(mask, mask.TakeChange());
    reader->Answer();
    loop.Pass(999ms);
    EXPECT_EQ(shown.Hidden, 0);
    // The first look after a second of change is not yet a still picture.
    loop.Pass(1ms);
    EXPECT_EQ(shown.Hidden, 0);
    loop.Pass(1000ms);
    ASSERT_EQ(shown.Hidden, 1);
    ASSERT_EQ(reader->Asked.size(), 2u);
    EXPECT_FALSE(ShowsInverted(70, 50));
    // The screen still shows the picture: looked at again 10 ms later.
    reader->Answer([](int x, int y) { return ~Ground(x, y) & 0xFFFFFFu; });
    EXPECT_EQ(reader->Asked.size(), 2u);
    loop.Pass(10ms);
    ASSERT_EQ(reader->Asked.size(), 3u);
    reader->Answer();
    EXPECT_TRUE(ShowsInverted(70, 50));
    EXPECT_EQ(shown.Boxes.back(), mask.Bounds());
}

TEST_F(OverlayModeTest, WhereTheReaderTellsWhatChangesOnlyAChangeBeneathTheStillPictureRenewsIt) {
    reader->Tells = true;
    Disc(40);
    mode.Present(mask, mask.TakeChange());
    reader->Answer();
    loop.Pass(5000ms);
    EXPECT_EQ(shown.Hidden, 0) << "a still picture over a screen that did not change went for a renewal";
    // A change beside the picture, and then one beneath it; and one while it
    // moves, which the move's own read takes in.
    reader->Events.Changed({150, 0, 160, 10});
    loop.Pass(2000ms);
    EXPECT_EQ(shown.Hidden, 0);
    EXPECT_EQ(reader->Asked.size(), 1u);
    reader->Events.Changed({60, 40, 70, 50});
    loop.Pass(1000ms);
    ASSERT_EQ(shown.Hidden, 1);
    ASSERT_EQ(reader->Asked.size(), 2u);
    EXPECT_EQ(reader->Asked.back().United(mask.Bounds()), reader->Asked.back()) << "not all of the picture read anew";
    reader->Answer();
    ASSERT_TRUE(ShowsInverted(70, 50));
    loop.Pass(5000ms);
    EXPECT_EQ(shown.Hidden, 1) << "renewed again with nothing changed beneath";

    reader->Events.Changed({60, 40, 70, 50});
    Disc(40);
    Disc(50);
    mode.Present(mask, mask.TakeChange());
    reader->Answer();
    loop.Pass(5000ms);
    EXPECT_EQ(shown.Hidden, 1);
    EXPECT_TRUE(failures.empty());
}

TEST_F(OverlayModeTest, AnIdleProgramDoesNotWakeForAClearMaskAndHoldsNoReader) {
    ASSERT_NE(reader, nullptr) << "a reader that cannot be set up fails the mode's making";
    Disc(40);
    mode.Present(mask, mask.TakeChange());
    reader->Answer();
    Disc(40);
    mode.Present(mask, mask.TakeChange());
    ASSERT_NE(reader, nullptr) << "let go from the loop, not within the handler";
    loop.Pass(5000ms);
    EXPECT_EQ(shown.Hidden, 0);
    EXPECT_EQ(reader, nullptr) << "the reader outlived the disc";
    EXPECT_EQ(readersMade, 1);

    // The next disc has a reader of its own, asked for what it needs.
    Disc(100);
    mode.Present(mask, mask.TakeChange());
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(readersMade, 2);
    ASSERT_EQ(reader->Asked.size(), 1u);
    reader->Answer();
    EXPECT_TRUE(ShowsInverted(130, 50));
    loop.Pass(5000ms);
    EXPECT_NE(reader, nullptr) << "a shown disc keeps its reader";
}

TEST_F(OverlayModeTest, AReaderOrAShowerThatFailsIsReportedOnceInItsOwnWords) {
    Disc(40);
    mode.Present(mask, mask.TakeChange());
    shown.Refuse = "the compositor took the overlay away";
    reader->Answer();
    Disc(40);
    mode.Present(mask, mask.TakeChange());
    reader->Events.Failed("the screen cannot be read");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], "the compositor took the overlay away");
    EXPECT_EQ(reader->Asked.size(), 1u) << "a failed mode asks for nothing more";
}

TEST_F(OverlayModeTest, AScaleChangeUnderTheDiscReadsItAllAgainAtTheNewScaleAndDropsTheReadUnderWay) {
    Disc(40);
    mode.Present(mask, mask.TakeChange());
    reader->Answer();
    ASSERT_EQ(shown.Picture->Scale(), 1);
    // A tick's read is under way when the output doubles its scale; the next
    // turn of the loop, with no change, finds it out.
    Disc(40);
    Disc(50);
    mode.Present(mask, mask.TakeChange());
    ASSERT_EQ(reader->Asked.size(), 2u);
    EXPECT_EQ(reader->Events.Scale(), 1);
    shown.Scale = 2;
    // The reader learns it at once, for the reads the compositor makes at the new scale.
    EXPECT_EQ(reader->Events.Scale(), 2);
    mode.Present(mask, {});
    EXPECT_EQ(reader->Asked.size(), 2u) << "nothing asked while a read is under way";
    const std::size_t showsBefore = shown.Boxes.size();
    reader->Answer();
    EXPECT_EQ(shown.Boxes.size(), showsBefore) << "the read at the old scale was shown";
    ASSERT_EQ(reader->Asked.size(), 3u);
    EXPECT_EQ(reader->Asked.back().United(mask.Bounds()), reader->Asked.back()) << "the whole disc read anew";
    reader->Answer();
    ASSERT_EQ(shown.Boxes.size(), showsBefore + 1);
    EXPECT_EQ(shown.Picture->Scale(), 2);
    EXPECT_TRUE(ShowsInverted(80, 50));
    EXPECT_FALSE(ShowsInverted(45, 50));
    EXPECT_TRUE(failures.empty());
}
