/*
 * Reads an output's frames through a capture session and answers requests for boxes of the screen
 * from them. The constructor waits for the session's description, makes two shared buffers from it
 * and starts the first capture; from then on libwayland's handlers and the loop's timers drive
 * everything. A request starts a capture into the buffer that does not hold the last frame, and
 * either FrameReady or a short timer calls Answer. A new description, or a capture refused for its
 * buffer, leads to RemakeBuffers. At most one frame is under way at a time, and frame_ is null
 * when there is none.
 */
#include "backends/wayland/ImageCopyReader.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

#include "backends/overlay/ScaledBox.h"
#include "backends/wayland/OutputTransform.h"
#include "backends/wayland/ShmFormats.h"
#include "backends/wayland/Texts.h"

namespace wayland {
namespace {

constexpr auto SetUpTimeout = std::chrono::seconds(2);
// How long a request waits for a frame copied after it before the last frame
// answers it: a repaint of an output at 30 Hz, and a little more.
constexpr auto FrameWait = std::chrono::milliseconds(50);

constexpr std::size_t MostFormatsNamed = 32;

// The formats' names, the last after `last`.
template <typename Formats>
std::string Named(const Formats& formats, const std::string& last) {
    std::string names;
    for (std::size_t i = 0; i < formats.size(); ++i) {
        // The first name has nothing before it, even when it is also the last. With " oder " as
        // `last`, three names read "A, B oder C", and one reads "A".
        names += (i == 0 ? "" : i + 1 == formats.size() ? last : ", ") + ShmFormatName(formats[i]);
    }
    return names;
}

// Names what the compositor offered where this program reads none of it.
std::string NoFormatText(const std::vector<std::uint32_t>& offered) {
    return texts::NoFormat(Named(offered, ", "), Named(ReadFormats, " oder "));
}

// Hands the connection through so that the check runs inside the constructor's expression, before
// an output is looked for.
const Connection& WithImageCopy(const Connection& connection) {
    if (connection.Shm() == nullptr || connection.OutputCaptureSources() == nullptr ||
        connection.ImageCopyCapture() == nullptr) {
        throw platform::Exception(texts::NoImageCopy);
    }
    return connection;
}

}  // namespace

ImageCopyReader::ImageCopyReader(loop::EventLoop& loop, overlay::ReaderEvents events, const MonitorOnXwayland& monitor)
    : loop_(loop),
      events_(std::move(events)),
      screen_(monitor.Area),
      connection_(loop, [this](const std::string& reason) {
          Fail(std::string(texts::ConnectionLost) + " (" + reason + ").");
      }),
      failure_(loop, [this](const std::string& reason) {
          // Both timers go before the owner hears of the failure, so neither fires after it.
          frameWait_.reset();
          firstFrameWait_.reset();
          events_.Failed(reason);
      }) {
    const Output& output = OutputFor(WithImageCopy(*connection_), monitor);
    source_.reset(ext_output_image_capture_source_manager_v1_create_source(connection_->OutputCaptureSources(),
                                                                           output.Proxy.get()));
    // The options of 0 leave the mouse pointer out of the frames.
    session_.reset(
        ext_image_copy_capture_manager_v1_create_session(connection_->ImageCopyCapture(), source_.get(), 0));
    static constexpr ext_image_copy_capture_session_v1_listener sessionEvents = [] {
        ext_image_copy_capture_session_v1_listener table{};
        table.buffer_size = SessionBufferSize;
        table.shm_format = SessionShmFormat;
        table.dmabuf_device = SessionDmabufDevice;
        table.dmabuf_format = SessionDmabufFormat;
        table.done = SessionDone;
        table.stopped = SessionStopped;
        return table;
    }();
    ext_image_copy_capture_session_v1_add_listener(session_.get(), &sessionEvents, this);
    const auto deadline = std::chrono::steady_clock::now() + SetUpTimeout;
    // The compositor may answer a round trip before it has described the buffers, so several may
    // be needed, all within one deadline. A session that stops meanwhile only marks the failure,
    // because its handler must not throw; hence the test for it here and after the loop.
    while (!described_ && !failure_.Failed()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            throw platform::Exception(texts::FramesNotDescribed);
        }
        connection_->RoundTrip(left);
    }
    if (failure_.Failed()) {
        throw platform::Exception(texts::CaptureStopped);
    }
    MakeBuffers();
    StartCapture();
    // Sends the capture and brings out a protocol error over the buffers or the request while the
    // constructor can still throw. It does not promise that the first frame has come.
    connection_->RoundTrip(SetUpTimeout);
}

void ImageCopyReader::MakeBuffers() {
    const Description offer = offered_;
    // Everything that can be refused is tried on local variables first, so a throw up to the
    // shaping of the buffers leaves the old ones and their last frame as they were.
    const std::optional<std::uint32_t> format = ReadFormat(offer.Formats);
    if (!format) {
        throw platform::Exception(NoFormatText(offer.Formats));
    }
    // The limit on the width keeps the stride within an int: 536870911 * 4 is 2147483644. A frame
    // of 1920 x 1080 has a stride of 7680 and takes 8294400 bytes.
    if (offer.Width == 0 || offer.Height == 0 || offer.Width > INT_MAX / 4 || offer.Height > INT_MAX) {
        throw platform::Exception(texts::FramesOnlyAs(offer.Width, offer.Height));
    }
    const int width = static_cast<int>(offer.Width);
    const int height = static_cast<int>(offer.Height);
    const int stride = width * 4;
    auto buffers = std::make_unique<SharedBuffers>(connection_->Shm(), 2,
                                                   static_cast<std::size_t>(stride) * static_cast<std::size_t>(height));
    for (int slot = 0; slot < 2; ++slot) {
        if (!buffers->Shape(slot, width, height, stride, *format)) {
            throw platform::Exception(texts::NoFrameBuffer);
        }
    }
    const mask::Box whole{0, 0, width, height};
    // Buffers like the last ones take over the last frame, which answers
    // until the next comes; the compositor may send none while the output
    // shows nothing new.
    if (lastSlot_ >= 0 && offer == made_) {
        // The old buffers are still in buffers_ here and go only with the move below. An equal
        // description means the same size and formats, so the bytes can be taken over as they are.
        std::memcpy(buffers->Rows(0).Pixels, buffers_->Rows(lastSlot_).Pixels, buffers->SlotBytes());
        lastSlot_ = 0;
        // Slot 0 holds the last frame now, so the next capture takes slot 1, which has no content
        // yet and must be filled whole.
        stale_ = {mask::Box{}, whole};
    } else {
        // Frames of another size or format are not carried over, so nothing can be answered until
        // a new one comes.
        lastSlot_ = -1;
        stale_ = {whole, whole};
        WaitForFrames();
    }
    buffers_ = std::move(buffers);
    made_ = offer;
    bufferWidth_ = width;
    bufferHeight_ = height;
    redBlueSwapped_ = RedBlueSwapped(*format);
    frameFits_ = true;
}

void ImageCopyReader::WaitForFrames() {
    // A frame's arrival does not end this timer; the test when it fires does the work. A later
    // call replaces the timer and so starts the time anew.
    firstFrameWait_ = loop_.After(SetUpTimeout, [this] {
        if (lastSlot_ < 0 || !frameFits_) {
            Fail(texts::NoFrame);
        }
    });
}

ImageCopyReader::~ImageCopyReader() = default;

void ImageCopyReader::Request(const mask::Box& box) {
    if (failure_.Failed()) {
        return;
    }
    // A newer request replaces one not answered yet; the two boxes are not joined. A box wholly
    // off the monitor gets no answer.
    wanted_ = box.Intersected(screen_);
    if (wanted_.Empty()) {
        return;
    }
    // The session allows one frame object at a time, so a capture under way serves this request
    // too. While the buffers do not fit, none is started, as it would only fail again.
    if (!frame_ && frameFits_) {
        StartCapture();
        // libwayland only queues the capture; without the flush it might not reach the compositor
        // until something else sends it.
        connection_.Flush();
    }
    // Further requests do not extend a wait already running, so a steady stream of them still gets
    // answers. Before the first frame there is nothing to fall back on, and FrameReady answers
    // instead.
    if (lastSlot_ >= 0 && !frameWait_) {
        frameWait_ = loop_.After(FrameWait, [this] {
            // The output shows nothing new: the last frame is what it shows.
            frameWait_.reset();
            Answer();
        });
    }
}

void ImageCopyReader::StartCapture() {
    // Never the slot of the last frame, which must stay readable: -1 and 1 give 0, and 0 gives 1.
    captureSlot_ = lastSlot_ == 0 ? 1 : 0;
    frame_.reset(ext_image_copy_capture_session_v1_create_frame(session_.get()));
    static constexpr ext_image_copy_capture_frame_v1_listener frameEvents = [] {
        ext_image_copy_capture_frame_v1_listener table{};
        table.transform = FrameTransform;
        table.damage = FrameDamage;
        table.presentation_time = FramePresentationTime;
        table.ready = FrameReady;
        table.failed = FrameFailed;
        return table;
    }();
    ext_image_copy_capture_frame_v1_add_listener(frame_.get(), &frameEvents, this);
    ext_image_copy_capture_frame_v1_attach_buffer(frame_.get(), buffers_->Buffer(captureSlot_));
    // The compositor copies what changed on the output since the session's
    // last frame, which the other buffer took; what changed before that, this
    // buffer still lacks.
    const mask::Box& stale = stale_[static_cast<std::size_t>(captureSlot_)];
    if (!stale.Empty()) {
        ext_image_copy_capture_frame_v1_damage_buffer(frame_.get(), stale.Left, stale.Top, stale.Width(), stale.Height());
    }
    ext_image_copy_capture_frame_v1_capture(frame_.get());
    // The frame's events are dispatched only after this returns, so these resets come before its
    // handlers and clear what an earlier capture left.
    describedDuringCapture_ = false;
    captureTransform_ = WL_OUTPUT_TRANSFORM_NORMAL;
    captureDamage_ = {};
}

void ImageCopyReader::EndCapture() {
    frame_.reset();
}

void ImageCopyReader::Answer() {
    if (failure_.Failed() || wanted_.Empty() || lastSlot_ < 0) {
        return;
    }
    const mask::Box box = wanted_;
    // Cleared before the owner is called, so that a Request made from within Arrived is kept and
    // not wiped out afterwards.
    wanted_ = {};
    // The frame as the output shows it, which the buffer holds transformed.
    const auto transform = static_cast<std::int32_t>(lastTransform_);
    const bool quarter = Turned(transform);
    // A quarter turn swaps the sides: a buffer of 1080 x 1920 holds a picture of 1920 x 1080.
    const int width = quarter ? bufferHeight_ : bufferWidth_;
    const int height = quarter ? bufferWidth_ : bufferHeight_;
    const auto [left, top, right, bottom] = overlay::ScaledBox(box, screen_, width, height);
    const overlay::PixelRows frame = buffers_->Rows(lastSlot_);
    overlay::PixelRows rows;
    // With nothing to turn or swap, the rows point straight into the shared buffer and no pixel is
    // copied. The stride counts pixels: with 1920, top 10 and left 5 start at pixel 19205. These
    // rows, like those in turned_, hold only until a later frame or answer overwrites them.
    if (transform == WL_OUTPUT_TRANSFORM_NORMAL && !redBlueSwapped_) {
        rows = {frame.Pixels + static_cast<std::size_t>(top) * frame.Stride + static_cast<std::size_t>(left),
                right - left, bottom - top, frame.Stride, false};
    } else {
        turned_.resize(static_cast<std::size_t>(right - left) * static_cast<std::size_t>(bottom - top));
        rows = {turned_.data(), right - left, bottom - top, static_cast<std::size_t>(right - left), false};
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                // The coordinates are those in the whole picture, as the transform mirrors and
                // turns about its full size; only the target is counted from the box's corner.
                const CopiedPixel at = InCopy(transform, width, height, x, y);
                const std::uint32_t pixel = frame.At(at.X, at.Y);
                rows.At(x - left, y - top) = redBlueSwapped_ ? SwapRedBlue(pixel) : pixel;
            }
        }
    }
    events_.Arrived(overlay::Read{box, rows});
}

void ImageCopyReader::SessionBufferSize(void* self, ext_image_copy_capture_session_v1*, std::uint32_t width,
                                        std::uint32_t height) {
    auto& reader = *static_cast<ImageCopyReader*>(self);
    reader.describing_.Width = width;
    reader.describing_.Height = height;
}

void ImageCopyReader::SessionShmFormat(void* self, ext_image_copy_capture_session_v1*, std::uint32_t format) {
    std::vector<std::uint32_t>& formats = static_cast<ImageCopyReader*>(self)->describing_.Formats;
    // Each once, and of those this program does not read, only as many as a
    // line can name.
    if (std::find(formats.begin(), formats.end(), format) == formats.end() &&
        (formats.size() < MostFormatsNamed || ReadFormat({format}))) {
        formats.push_back(format);
    }
}

void ImageCopyReader::SessionDmabufDevice(void*, ext_image_copy_capture_session_v1*, wl_array*) {
    // Only shared memory is read here.
}

// Empty, but the listener needs it: libwayland aborts on an event without a handler.
void ImageCopyReader::SessionDmabufFormat(void*, ext_image_copy_capture_session_v1*, std::uint32_t, wl_array*) {}

void ImageCopyReader::SessionDone(void* self, ext_image_copy_capture_session_v1*) {
    auto& reader = *static_cast<ImageCopyReader*>(self);
    // Leaves an empty description behind, so the next one gathers its formats afresh and does not
    // add to these.
    reader.offered_ = std::exchange(reader.describing_, {});
    reader.described_ = true;
    reader.describedDuringCapture_ = bool(reader.frame_);
    // Without buffers the constructor is still waiting and makes them itself. An unchanged
    // description needs no new buffers, unless a capture was refused for its buffer: then even an
    // equal one leads to new ones.
    if (!reader.buffers_ || reader.failure_.Failed() || (reader.offered_ == reader.made_ && reader.frameFits_)) {
        return;
    }
    // The output changed its size or scale, or the compositor wants other
    // buffers of the same: buffers as described now, made again only now.
    reader.RemakeBuffers();
}

void ImageCopyReader::RemakeBuffers() {
    // The frame under way uses the old buffers, which MakeBuffers lets go, so it ends first.
    EndCapture();
    try {
        MakeBuffers();
    } catch (const std::exception& error) {
        // This runs beneath libwayland's C code, through which no exception may pass, so the error
        // becomes a failure told to the owner.
        Fail(error.what());
        return;
    }
    // Their first frame at once, whether a request waits or not: after a
    // change of size nothing answers until it comes.
    StartCapture();
}

void ImageCopyReader::SessionStopped(void* self, ext_image_copy_capture_session_v1*) {
    static_cast<ImageCopyReader*>(self)->Fail(texts::CaptureStopped);
}

void ImageCopyReader::FrameTransform(void* self, ext_image_copy_capture_frame_v1*, std::uint32_t transform) {
    // Kept apart from lastTransform_ until the frame is ready, so that a capture that fails leaves
    // the last frame with its own transform.
    static_cast<ImageCopyReader*>(self)->captureTransform_ = transform;
}

void ImageCopyReader::FrameDamage(void* self, ext_image_copy_capture_frame_v1*, std::int32_t x, std::int32_t y,
                                  std::int32_t width, std::int32_t height) {
    auto& reader = *static_cast<ImageCopyReader*>(self);
    // Negative sizes count as empty, and the box is cut to the buffer: x 1900 and width 100 in a
    // buffer 1920 wide end at 1920.
    const mask::Box damage =
        mask::Box{x, y, x + std::max(width, 0), y + std::max(height, 0)}.Intersected(
            {0, 0, reader.bufferWidth_, reader.bufferHeight_});
    reader.captureDamage_ = reader.captureDamage_.United(damage);
}

void ImageCopyReader::FramePresentationTime(void*, ext_image_copy_capture_frame_v1*, std::uint32_t, std::uint32_t,
                                            std::uint32_t) {}

void ImageCopyReader::FrameReady(void* self, ext_image_copy_capture_frame_v1*) {
    auto& reader = *static_cast<ImageCopyReader*>(self);
    reader.EndCapture();
    const auto slot = static_cast<std::size_t>(reader.captureSlot_);
    // The buffer just filled lacks nothing, while the other now lacks this frame's changes as
    // well. If slot 0 took the frame, stale_[1] grows by its damage, and the next capture, into
    // slot 1, asks for that area too.
    reader.stale_[slot] = {};
    reader.stale_[1 - slot] = reader.stale_[1 - slot].United(reader.captureDamage_);
    reader.lastSlot_ = reader.captureSlot_;
    reader.lastTransform_ = reader.captureTransform_;
    // The fallback timer goes, as this frame answers the request; left running, it would cut short
    // the wait of the next one.
    reader.frameWait_.reset();
    reader.Answer();
}

void ImageCopyReader::FrameFailed(void* self, ext_image_copy_capture_frame_v1*, std::uint32_t reason) {
    auto& reader = *static_cast<ImageCopyReader*>(self);
    reader.EndCapture();
    // A refused buffer is not the end: the session describes its buffers anew, either before this
    // event or after it, and both orders are handled.
    if (reason == EXT_IMAGE_COPY_CAPTURE_FRAME_V1_FAILURE_REASON_BUFFER_CONSTRAINTS && reader.frameFits_) {
        reader.frameFits_ = false;
        if (reader.describedDuringCapture_) {
            // The description the buffers no longer fit came already.
            reader.RemakeBuffers();
        } else {
            // The session describes new buffers, and until then the last
            // frame answers.
            reader.WaitForFrames();
        }
        return;
    }
    // Other reasons are final for this reader; the capture is not tried again.
    reader.Fail(reason == EXT_IMAGE_COPY_CAPTURE_FRAME_V1_FAILURE_REASON_STOPPED ? texts::CaptureStopped : texts::CaptureFailed);
}

void ImageCopyReader::Fail(const std::string& reason) {
    // Only the first failure ends the capture and counts; later ones change nothing.
    if (failure_.Fail(reason)) {
        EndCapture();
    }
}

}  // namespace wayland
