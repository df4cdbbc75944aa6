#include "backends/overlay/OverlayMode.h"

#include <exception>
#include <utility>

namespace overlay {

OverlayMode::OverlayMode(loop::EventLoop& loop, std::unique_ptr<Shower> shower, const MakeReader& makeReader,
                         ShowerFailed failed)
    : loop_(loop),
      shower_(std::move(shower)),
      picture_(shower_->Picture()),
      failed_(std::move(failed)),
      makeReader_(makeReader) {
    // Made at once, so that a reader that cannot be set up fails the launch.
    TheReader();
}

// The reader goes first: it may still hold the shower's pixels in a read.
OverlayMode::~OverlayMode() {
    reader_.reset();
}

Reader& OverlayMode::TheReader() {
    idle_.reset();
    if (!reader_) {
        reader_ = makeReader_(loop_, ReaderEvents{
                                         .Arrived = [this](const Read& read) { Arrived(read); },
                                         .Failed = [this](const std::string& reason) { Fail(reason); },
                                         .Changed = [this](const mask::Box& box) { ChangedBeneath(box); },
                                         .Scale = [this] { return shower_->Scale(); },
                                     });
    }
    return *reader_;
}

bool OverlayMode::Idle() const {
    // The mask's own look goes last: it walks the whole screen.
    return mask_ != nullptr && owed_.Empty() && !readUnderWay_ && !look_ && !picture_.Hidden() &&
           picture_.Bounds().Empty() && mask_->Clear();
}

void OverlayMode::LetReaderGoWhenIdle() {
    // Not from within the reader's own callback, which may be what got here.
    if (reader_ && !idle_ && !failedOnce_ && Idle()) {
        idle_ = loop_.After(std::chrono::milliseconds(0), [this] {
            idle_.reset();
            if (Idle()) {
                reader_.reset();
            }
        });
    }
}

template <typename Action>
void OverlayMode::Showing(Action&& action) {
    if (failedOnce_) {
        return;
    }
    try {
        std::forward<Action>(action)();
    } catch (const std::exception& error) {
        Fail(error.what());
    }
}

void OverlayMode::Enter(const mask::InversionMask& mask) {
    Present(mask, mask.Bounds());
}

void OverlayMode::Present(const mask::InversionMask& mask, const mask::Box& changed) {
    mask_ = &mask;
    if (!failedOnce_ && !shower_->Fits(picture_)) {
        Refit();
    }
    const mask::Box change = changed.Intersected(picture_.Screen());
    if (change.Empty() || failedOnce_) {
        return;
    }
    owed_ = owed_.United(change);
    changedSinceLastLook_ = true;
    // Only what changes beneath a picture that stands still calls for its renewal.
    beneath_ = {};
    Advance();
    WatchStill();
}

void OverlayMode::Advance() {
    if (readUnderWay_ || picture_.Hidden() || owed_.Empty() || failedOnce_) {
        LetReaderGoWhenIdle();
        return;
    }
    // A shower that holds the screen beneath outside its shape as well wants
    // all of the change read; one that is clear there, only what it does
    // not show yet.
    const mask::Box wanted = shower_->Elsewhere() == OverlayPicture::Elsewhere::Beneath
                           ? owed_
                           : picture_.Unread(*mask_, owed_);
    if (wanted.Empty()) {
        const mask::Box change = std::exchange(owed_, {});
        Showing([&] {
            picture_.Show(*mask_, change);
            shower_->Show(picture_, change);
        });
        LetReaderGoWhenIdle();
        return;
    }
    reading_ = std::exchange(owed_, {});
    asked_ = wanted;
    readUnderWay_ = true;
    TheReader().Request(wanted);
}

void OverlayMode::Refit() {
    picture_ = shower_->Picture();
    dropRead_ = readUnderWay_;
    look_.reset();
    owed_ = owed_.United(std::exchange(reading_, {})).United(mask_->Bounds()).Intersected(picture_.Screen());
    changedSinceLastLook_ = true;
    Advance();
}

void OverlayMode::Arrived(const Read& read) {
    readUnderWay_ = false;
    if (std::exchange(dropRead_, false)) {
        Advance();
        return;
    }
    if (picture_.Hidden()) {
        if (!picture_.TakeAfresh(read, ++looks_ == RenewalLooks)) {
            look_ = loop_.After(RenewalLook, [this] { Look(); });
            return;
        }
        const mask::Box fresh = freshBox_;
        Showing([&] {
            picture_.Show(*mask_, fresh);
            shower_->Show(picture_, fresh);
        });
    } else {
        picture_.Take(read, asked_);
        const mask::Box change = std::exchange(reading_, {});
        Showing([&] {
            picture_.Show(*mask_, change);
            shower_->Show(picture_, change);
        });
    }
    Advance();
}

void OverlayMode::ChangedBeneath(const mask::Box& box) {
    // Beneath pixels not shown, the next read of them sees the change anyway.
    beneath_ = beneath_.United(box.Intersected(picture_.Bounds()));
}

void OverlayMode::Fail(const std::string& reason) {
    if (!failedOnce_) {
        failedOnce_ = true;
        still_.reset();
        look_.reset();
        failed_(reason);
    }
}

void OverlayMode::WatchStill() {
    if (!still_ && !mask_->Clear()) {
        still_ = loop_.After(StillPictureAge, [this] { Still(); });
    }
}

void OverlayMode::Still() {
    still_.reset();
    // Nothing shown, nothing to renew: an idle program does not wake.
    if (mask_->Clear()) {
        return;
    }
    const mask::Box shown = mask_->Bounds().United(picture_.Bounds());
    const bool mayBeStale = !reader_ || !reader_->TellsChanges() || !beneath_.Intersected(shown).Empty();
    if (!changedSinceLastLook_ && !readUnderWay_ && !picture_.Hidden() && mayBeStale) {
        freshBox_ = shown;
        beneath_ = {};
        looks_ = 0;
        picture_.Hide();
        Showing([&] { shower_->Hide(); });
        Look();
    }
    changedSinceLastLook_ = false;
    WatchStill();
}

void OverlayMode::Look() {
    look_.reset();
    if (failedOnce_) {
        return;
    }
    readUnderWay_ = true;
    TheReader().Request(freshBox_);
}

}  // namespace overlay
