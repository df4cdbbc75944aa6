/*
 * Reads the screen one capture at a time, driven by the event loop. Request notes the box and
 * Capture asks for a frame; the compositor describes the buffer it needs, FrameBuffer has it
 * filled, and FrameReady lays the pixels upright and hands them to Arrived. A refusal or a timeout
 * leads to CaptureFailed, which retries until too much time has passed and then calls Fail. asked_
 * holds the box still wanted through all of this, and is emptied only just before a delivery.
 */
#include "backends/wayland/ScreencopyReader.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <string>
#include <utility>

#include "backends/wayland/OutputTransform.h"
#include "backends/wayland/Texts.h"

namespace wayland {
namespace {

// A compositor that cannot copy the screen for a moment (an output being
// switched off) is asked again after a while, and so is one whose copy does
// not come (a copy takes a frame or two); one that has given no copy for
// this long reads nothing any more.
constexpr auto RetryAfter = std::chrono::milliseconds(250);
// Counted for each capture from its request, and cancelled by EndCapture.
constexpr auto FrameTimeout = std::chrono::milliseconds(500);
constexpr auto GiveUpAfter = std::chrono::seconds(2);

// One side of a read: at least ReadSide long where the screen allows, kept
// within [low, high).
std::pair<int, int> WidenedSide(int from, int to, int low, int high) {
    // A box from 10 to 30 on a screen from 0 to 1920 is widened to 96: it would start at 10 - 38 =
    // -28, is pushed back to 0, and ends at 96.
    const int wanted = std::min(std::max(to - from, ScreencopyReader::ReadSide), high - low);
    const int grow = wanted - (to - from);
    from = std::clamp(from - grow / 2, low, high - wanted);
    return {from, from + wanted};
}

mask::Box Widened(const mask::Box& box, const mask::Box& screen) {
    const auto [left, right] = WidenedSide(box.Left, box.Right, screen.Left, screen.Right);
    const auto [top, bottom] = WidenedSide(box.Top, box.Bottom, screen.Top, screen.Bottom);
    return {left, top, right, bottom};
}

// Both formats are 32-bit words with the colours in the same places, which is what PixelRows
// expects; the alpha byte makes no difference to the inversion.
bool Readable(std::uint32_t format) {
    return format == WL_SHM_FORMAT_ARGB8888 || format == WL_SHM_FORMAT_XRGB8888;
}

// Passes the connection through, so that the check runs inside the initialiser list before an
// output is looked for.
const Connection& WithScreenCopy(const Connection& connection) {
    if (connection.ScreenCopy() == nullptr || connection.Shm() == nullptr) {
        throw platform::Exception(texts::NoScreenCopy);
    }
    return connection;
}

}  // namespace

// The order of the members matters: failure_ is there before connection_, which can report to it,
// and output_ and buffer_ need the connection. The buffer holds the whole monitor at the output's
// scale, so 1920 x 1080 at scale 2 takes 33177600 bytes.
ScreencopyReader::ScreencopyReader(loop::EventLoop& loop, overlay::ReaderEvents events,
                                   const MonitorOnXwayland& monitor)
    : loop_(loop),
      events_(std::move(events)),
      failure_(loop, [this](const std::string& reason) { events_.Failed(reason); }),
      screen_(monitor.Area),
      connection_(loop, [this](const std::string& reason) { Fail(reason); }),
      output_(&OutputFor(WithScreenCopy(*connection_), monitor)),
      buffer_(std::make_unique<SharedBuffers>(
          connection_->Shm(), 1,
          static_cast<std::size_t>(monitor.Area.Width()) * static_cast<std::size_t>(output_->Scale) *
              static_cast<std::size_t>(monitor.Area.Height()) * static_cast<std::size_t>(output_->Scale) * 4)) {}

// The frame's listener and the timer both hold a bare pointer to this reader, so they end before
// anything else of it does.
ScreencopyReader::~ScreencopyReader() {
    EndCapture();
}

// A new box replaces the one still wanted instead of joining it, and a capture under way is
// dropped for the new one. A box off the screen starts nothing.
void ScreencopyReader::Request(const mask::Box& box) {
    asked_ = box.Intersected(screen_);
    // Asked from within Arrived: captured once it returns.
    if (!delivering_) {
        Capture();
    }
}

void ScreencopyReader::Capture() {
    if (asked_.Empty() || failure_.Failed()) {
        return;
    }
    // Kept to be compared in FrameReady, since the output may turn before the copy is done.
    readingTransform_ = output_->Transform;
    reading_ = RegionToCopy(Widened(asked_, screen_), screen_, readingTransform_);
    askedAt_ = std::chrono::steady_clock::now();
    // The region is relative to the output's corner: with the screen at 1920, a box at 2000 is
    // asked for at 80. The 0 leaves the pointer out of the copy. Resetting frame_ also destroys a
    // frame still under way.
    frame_.reset(zwlr_screencopy_manager_v1_capture_output_region(
        connection_->ScreenCopy(), 0, output_->Proxy.get(), reading_.Left - screen_.Left, reading_.Top - screen_.Top,
        reading_.Width(), reading_.Height()));
    static constexpr zwlr_screencopy_frame_v1_listener events = [] {
        zwlr_screencopy_frame_v1_listener table{};
        table.buffer = FrameBuffer;
        table.flags = FrameFlags;
        table.ready = FrameReady;
        table.failed = FrameFailed;
        return table;
    }();
    zwlr_screencopy_frame_v1_add_listener(frame_.get(), &events, this);
    // Events are handed out only when the connection is dispatched, so these can be cleared after
    // the listener is set.
    bottomUp_ = false;
    copied_ = false;
    timeout_ = loop_.After(std::chrono::duration_cast<std::chrono::milliseconds>(FrameTimeout), [this] {
        CaptureFailed(texts::NoCopyFor(GiveUpAfter.count(), false));
    });
    // Requests wait in libwayland's own buffer until they are flushed.
    connection_.Flush();
}

void ScreencopyReader::EndCapture() {
    timeout_.reset();
    frame_.reset();
}

void ScreencopyReader::FrameBuffer(void* self, zwlr_screencopy_frame_v1* frame, std::uint32_t format,
                                   std::uint32_t width, std::uint32_t height, std::uint32_t stride) {
    auto& reader = *static_cast<ScreencopyReader*>(self);
    // A frame may be copied only once; a second copy request would be a protocol error.
    if (reader.copied_) {
        return;
    }
    const auto bytes = static_cast<std::size_t>(stride) * height;
    if (Readable(format) && width <= INT_MAX && height <= INT_MAX && stride <= INT_MAX &&
        bytes > reader.buffer_->SlotBytes()) {
        // The output's scale has grown since the reader was made.
        reader.buffer_ = std::make_unique<SharedBuffers>(reader.connection_->Shm(), 1, bytes);
    }
    if (!Readable(format) || width > INT_MAX || height > INT_MAX || stride > INT_MAX ||
        !reader.buffer_->Shape(0, static_cast<int>(width), static_cast<int>(height), static_cast<int>(stride),
                               format)) {
        // Asking again would bring the same kind of pixels, so this fails at once without a retry.
        reader.EndCapture();
        reader.Fail(texts::PixelsOnlyAs(width, height, format));
        return;
    }
    zwlr_screencopy_frame_v1_copy(frame, reader.buffer_->Buffer(0));
    reader.copied_ = true;
}

// Comes before the ready event, so the row order is known by the time Rows is called.
void ScreencopyReader::FrameFlags(void* self, zwlr_screencopy_frame_v1*, std::uint32_t flags) {
    static_cast<ScreencopyReader*>(self)->bottomUp_ = (flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT) != 0;
}

void ScreencopyReader::FrameReady(void* self, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t,
                                  std::uint32_t) {
    auto& reader = *static_cast<ScreencopyReader*>(self);
    reader.EndCapture();
    // A copy that came ends the run of failures, and the next failure starts its time afresh.
    reader.failingSince_.reset();
    const std::int32_t transform = reader.output_->Transform;
    if (transform != reader.readingTransform_) {
        // The output turned while it was read: which way the copy lies is
        // not known, so it is read again.
        reader.Capture();
        return;
    }
    // These rows point into the shared buffer, which the next capture overwrites; Arrived must be
    // done with them when it returns.
    overlay::PixelRows rows = reader.buffer_->Rows(0, reader.bottomUp_);
    if (transform != WL_OUTPUT_TRANSFORM_NORMAL) {
        // A copy 200 wide and 96 high of an output turned by a quarter becomes 96 wide and 200
        // high.
        const bool turned = Turned(transform);
        const int width = turned ? rows.Height : rows.Width;
        const int height = turned ? rows.Width : rows.Height;
        reader.upright_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        const overlay::PixelRows upright{reader.upright_.data(), width, height, static_cast<std::size_t>(width)};
        Upright(rows, transform, upright);
        rows = upright;
    }
    // Emptied before the delivery, not after it, so that a box requested from within Arrived
    // survives for the Capture below.
    reader.asked_ = {};
    reader.delivering_ = true;
    reader.events_.Arrived({reader.reading_, rows});
    reader.delivering_ = false;
    reader.Capture();
}

void ScreencopyReader::FrameFailed(void* self, zwlr_screencopy_frame_v1*) {
    static_cast<ScreencopyReader*>(self)->CaptureFailed(texts::NoCopyFor(GiveUpAfter.count(), true));
}

// With captures that only time out, the first is asked for at 0 ms and fails at 500, the next runs
// from 750 to 1250, and the third from 1500 to 2000, where the reader gives up.
void ScreencopyReader::CaptureFailed(const std::string& reason) {
    EndCapture();
    if (!failingSince_) {
        // Counted from when the read was asked for, so the time spent waiting for it is included.
        failingSince_ = askedAt_;
    }
    if (std::chrono::steady_clock::now() - *failingSince_ >= GiveUpAfter) {
        Fail(reason);
        return;
    }
    retry_ = loop_.After(RetryAfter, [this] {
        retry_.reset();
        Capture();
    });
}

// Drops both timers so that neither starts another capture; Capture itself also turns back once
// failure_ has failed.
void ScreencopyReader::Fail(const std::string& reason) {
    if (failure_.Fail(reason)) {
        retry_.reset();
        timeout_.reset();
    }
}

}  // namespace wayland
