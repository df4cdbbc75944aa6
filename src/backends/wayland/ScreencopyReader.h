// The screen beneath, read from a wlroots compositor with wlr-screencopy: a
// copy of a region of the output that shows the monitor, into shared memory
// of the reader's own, on a connection of its own.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "backends/loop/EventLoop.h"
#include "backends/overlay/FailOnce.h"
#include "backends/overlay/Reader.h"
#include "backends/wayland/MonitorOnXwayland.h"
#include "backends/wayland/SharedBuffers.h"
#include "backends/wayland/WatchedConnection.h"

namespace wayland {

class ScreencopyReader : public overlay::Reader {
public:
    // Throws platform::Exception when the compositor cannot be reached or
    // offers no screen copy, or no output shows the monitor.
    ScreencopyReader(loop::EventLoop& loop, overlay::ReaderEvents events, const MonitorOnXwayland& monitor);
    ~ScreencopyReader() override;

    void Request(const mask::Box& box) override;

    // A read covers at least this much on each side, where the screen has
    // it: a tick's disc, moved by a step, fits, so the buffer read into
    // keeps its shape and no new one is made for each tick.
    static constexpr int ReadSide = 96;

private:
    void Capture();
    void EndCapture();
    void CaptureFailed(const std::string& reason);
    void Fail(const std::string& reason);

    static void FrameBuffer(void* self, zwlr_screencopy_frame_v1* frame, std::uint32_t format, std::uint32_t width,
                            std::uint32_t height, std::uint32_t stride);
    static void FrameFlags(void* self, zwlr_screencopy_frame_v1* frame, std::uint32_t flags);
    static void FrameReady(void* self, zwlr_screencopy_frame_v1* frame, std::uint32_t secondsHigh,
                           std::uint32_t secondsLow, std::uint32_t nanoseconds);
    static void FrameFailed(void* self, zwlr_screencopy_frame_v1* frame);

    loop::EventLoop& loop_;
    overlay::ReaderEvents events_;
    overlay::FailOnce failure_;
    mask::Box screen_;
    WatchedConnection connection_;
    const Output* output_;
    std::unique_ptr<SharedBuffers> buffer_;
    OwnedScreencopyFrame frame_;
    mask::Box asked_;    // until its read arrives: a failed read is read again
    mask::Box reading_;  // what the capture under way copies
    std::int32_t readingTransform_ = 0;
    std::chrono::steady_clock::time_point askedAt_;
    bool bottomUp_ = false;
    bool copied_ = false;
    bool delivering_ = false;
    // When the first of the reads that have failed since the last one that
    // came was asked for.
    std::optional<std::chrono::steady_clock::time_point> failingSince_;
    std::unique_ptr<loop::Watch> retry_;
    std::unique_ptr<loop::Watch> timeout_;
    std::vector<std::uint32_t> upright_;  // a read of a turned or flipped output, laid upright
};

}  // namespace wayland
