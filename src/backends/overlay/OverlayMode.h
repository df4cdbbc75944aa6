// A mode that shows the mask as an overlay: a reader brings the pixels
// beneath, one picture keeps them, a shower shows it.
//
// The road of one change: Present adds the changed box to what is owed and,
// unless a read is under way, asks the reader for what the picture needs;
// when the read arrives the picture takes it and the shower shows the
// change, and whatever changed meanwhile is asked for next. A picture that
// has stood still for a second is renewed: the shower hides it, and the
// reader is asked for a fresh look until the screen shows what lies beneath
// (every 10 ms, at most 50 times). Where the reader tells what changed
// beneath, only a picture with a change beneath it is renewed, so that a
// still disc over a screen that does not change never goes. When the
// screen's form changes under it
// (an output's scale), a new picture at the new form reads all of the mask
// anew.
//
// The reader lives while the mask holds something or a read is owed: once
// all is off the screen it is let go, from the loop, and the next change
// makes a new one. A screen cast, which a desktop announces while it runs,
// runs only while there is a disc.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "backends/loop/EventLoop.h"
#include "backends/mask/Mode.h"
#include "backends/overlay/OverlayPicture.h"
#include "backends/overlay/Reader.h"
#include "backends/overlay/Shower.h"

namespace overlay {

class OverlayMode : public mask::Mode {
public:
    using MakeReader = std::function<std::unique_ptr<Reader>(loop::EventLoop&, ReaderEvents)>;

    // failed hears, once and from the loop, that the reader or the shower
    // can go on no more, and why; the mode does nothing after that.
    OverlayMode(loop::EventLoop& loop, std::unique_ptr<Shower> shower, const MakeReader& makeReader,
                ShowerFailed failed);
    ~OverlayMode() override;

    void Enter(const mask::InversionMask& mask) override;
    void Leave(const mask::InversionMask&) override {}
    void Drawn(const mask::Box&) override {}
    void Present(const mask::InversionMask& mask, const mask::Box& changed) override;

    static constexpr std::chrono::milliseconds StillPictureAge{1000};
    static constexpr std::chrono::milliseconds RenewalLook{10};
    static constexpr int RenewalLooks = 50;

private:
    void Advance();
    void Refit();
    void Arrived(const Read& read);
    void ChangedBeneath(const mask::Box& box);
    void Fail(const std::string& reason);
    Reader& TheReader();
    // Lets the reader go, from the loop, once nothing is shown or owed.
    void LetReaderGoWhenIdle();
    bool Idle() const;
    void WatchStill();
    void Still();
    void Look();
    // Runs what shows, turning what it throws into a failure: it runs
    // within a reader's callbacks, through which nothing may be thrown.
    template <typename Action>
    void Showing(Action&& action);

    loop::EventLoop& loop_;
    std::unique_ptr<Shower> shower_;
    OverlayPicture picture_;
    ShowerFailed failed_;
    MakeReader makeReader_;
    std::unique_ptr<Reader> reader_;
    std::unique_ptr<loop::Watch> idle_;
    const mask::InversionMask* mask_ = nullptr;
    mask::Box owed_;      // changed, and not yet asked for
    mask::Box reading_;   // the change the read under way is for
    mask::Box asked_;     // what the read under way was asked for
    bool readUnderWay_ = false;
    bool dropRead_ = false;  // the read under way has the screen's old form
    bool failedOnce_ = false;
    bool changedSinceLastLook_ = false;
    mask::Box freshBox_;  // what a fresh look reads
    mask::Box beneath_;   // where what lies beneath the still picture changed since the last look
    int looks_ = 0;
    std::unique_ptr<loop::Watch> still_;
    std::unique_ptr<loop::Watch> look_;
};

}  // namespace overlay
