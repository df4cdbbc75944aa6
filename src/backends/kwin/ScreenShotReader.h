// The pixels beneath a box, from KWin's ScreenShot2 service on the session
// bus (org.kde.KWin.ScreenShot2): CaptureArea is sent with the write end of a
// pipe, KWin answers with the picture's size and format and writes the
// picture into the pipe, which the loop reads to its end. Nothing waits: the
// reply and the pipe come through the event loop.
//
// KWin hands pictures only to a program it knows by an installed desktop
// entry that names the interface (X-KDE-DBUS-Restricted-Interfaces); others
// are refused, which the reader tells as its failure.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/dbus/Bus.h"
#include "backends/dbus/ServiceOffered.h"
#include "backends/kwin/CaptureReply.h"
#include "backends/loop/EventLoop.h"
#include "backends/overlay/FailOnce.h"
#include "backends/overlay/Reader.h"

namespace kwin {

// The interface's version from which CaptureArea can leave the caller's own
// surfaces out (hide-caller-windows).
inline constexpr std::uint32_t HidesCallerFrom = 5;

// Whether KWin's screenshot service answers on the session bus, and KWin's
// own error where KWin is on the bus without it, waiting at most limit: for
// a launch to choose its mode by, never for a tick.
dbus::ServiceLook LookAtScreenShot(std::chrono::milliseconds limit);

class ScreenShotReader : public overlay::Reader {
public:
    // How long a capture may take, reply and pixels, before KWin counts as
    // not answering. KWin stalls for a second or two at times; a capture
    // takes some milliseconds.
    static constexpr std::chrono::milliseconds Patience{5000};

    // Connects to the session bus and asks for the interface's version.
    // Throws dbus::Error where no session bus can be reached.
    ScreenShotReader(loop::EventLoop& loop, overlay::ReaderEvents events,
                     std::chrono::milliseconds patience = Patience);
    ~ScreenShotReader() override;

    void Request(const mask::Box& box) override;

private:
    class Pipe;

    void VersionReplied(const dbus::Reply& reply);
    // Starts the capture asked for, once the version is known.
    void Advance();
    void CaptureReplied(const dbus::Reply& reply);
    // The largest picture of the capture under way there can be.
    MostPicture Most() const;
    void PipeReadable();
    void Finish();
    void Fail(std::string reason);

    loop::EventLoop& loop_;
    overlay::ReaderEvents events_;
    overlay::FailOnce failure_;
    std::chrono::milliseconds patience_;
    std::unique_ptr<dbus::Bus> bus_;
    dbus::SlotPtr versionCall_;
    std::optional<std::uint32_t> version_;
    mask::Box asked_;  // until its capture starts

    // The capture under way.
    mask::Box area_;
    int askedScale_ = 1;  // the output's as the owner knew it when the capture was asked for
    dbus::SlotPtr call_;
    std::unique_ptr<Pipe> pipe_;
    std::unique_ptr<loop::Watch> pipeWatch_;
    std::unique_ptr<loop::Watch> deadline_;
    std::optional<CaptureReply> reply_;
    bool pipeEnded_ = false;
    // The pipe's bytes as words, kept from one capture to the next; a
    // capture reads no more than the largest picture of its box there can be.
    std::vector<std::uint32_t> pixels_;
    std::size_t bytes_ = 0;

    std::unique_ptr<loop::Watch> later_;
    // Whether KWin has handed over a picture yet.
    bool delivered_ = false;
};

}  // namespace kwin
