// KWin's ScreenShot2 as the reader meets it, on a connection of the test's
// own: it answers CaptureArea as it is told to, and keeps what it was asked.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/dbus/Bus.h"
#include "backends/mask/Box.h"
#include "PollLoop.h"

class FakeKWin {
public:
    enum class Answer {
        PixelsThenReply,  // writes the picture, closes the pipe, replies
        ReplyThenPixels,  // replies, and writes the picture a little later
        Refuse,           // NoAuthorized, as for a caller without a desktop entry
        Cancel,           // Cancelled, as KWin 6.7 without OpenGL answers every capture
        ShortPixels,      // replies, and writes a row too few
        Silent,           // neither replies nor closes the pipe
        // A picture of Huge x Huge pixels, whatever the box: the reply at
        // once, or once the pipe has taken all of it or was closed; written
        // as the pipe takes it.
        HugeReplyThenPixels,
        HugePixelsThenReply,
    };
    static constexpr std::uint32_t Huge = 8000;

    struct Asked {
        mask::Box Area;
        bool NativeResolution = false;
        bool HideCallerWindows = false;
    };

    // Takes KWin's name on the bus the environment names; without a version,
    // serves no ScreenShot2, as KWin 6.3 without OpenGL.
    FakeKWin(PollLoop& loop, std::optional<std::uint32_t> version);
    ~FakeKWin();

    Answer Answers = Answer::PixelsThenReply;
    int Scale = 1;
    std::vector<Asked> Calls;
    // Of the huge pictures: the bytes the pipes took, and whether they are
    // all written or their pipe was closed.
    std::size_t HugeBytesWritten = 0;
    bool HugeEnded = false;

    // The pixel KWin shows at (x, y) in its own pixels.
    static std::uint32_t PixelAt(int x, int y) { return 0xff000000u | (static_cast<std::uint32_t>(y) << 12) | static_cast<std::uint32_t>(x); }

private:
    static int CaptureArea(sd_bus_message* call, void* self, sd_bus_error* error);
    static int Version(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* self,
                       sd_bus_error*);
    void Write(int fd, const mask::Box& area, int rows) const;
    // Writes the huge picture into the pipe as it takes it, then closes it
    // and calls ended.
    void WriteHuge(int pipe, std::function<void()> ended);

    PollLoop& loop_;
    std::optional<std::uint32_t> version_;
    dbus::Bus bus_;
    dbus::SlotPtr table_;
    dbus::SlotPtr ping_;
    std::list<std::unique_ptr<loop::Watch>> later_;
    // What a silent KWin holds on to.
    std::vector<dbus::MessagePtr> unanswered_;
    std::vector<int> openPipes_;
};
