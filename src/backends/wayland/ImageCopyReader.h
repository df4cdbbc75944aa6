// The screen beneath, read with ext-image-copy-capture (COSMIC, and
// wlroots from 0.19 on: sway, Hyprland, niri, river, labwc).
//
// A session of the output that shows the monitor hands over whole frames of
// the output, never a part of one: two buffers of the output's size are made
// once and take the frames in turn, so that the last frame stays readable
// while the next is copied; they are made again only when the session
// describes other buffers (the output's size or scale changed), or describes
// them anew after a capture failed for its buffer. A request is answered
// from the first frame copied after it; as the compositor copies a frame
// only once something on the output has changed (but for a session's
// first), a request that no frame answers within a frame's wait is answered
// from the last frame, which is then what the output still shows. Nothing
// waits: the compositor's answers come through the event loop.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backends/loop/EventLoop.h"
#include "backends/overlay/FailOnce.h"
#include "backends/overlay/Reader.h"
#include "backends/wayland/MonitorOnXwayland.h"
#include "backends/wayland/Proxies.h"
#include "backends/wayland/SharedBuffers.h"
#include "backends/wayland/WatchedConnection.h"

namespace wayland {

class ImageCopyReader : public overlay::Reader {
public:
    // Connects to the compositor, starts the session of the output showing
    // the monitor and waits for the description of its buffers. Throws
    // platform::Exception where the compositor cannot be reached or offers
    // no ext capture, no output shows the monitor, or the session cannot be
    // set up.
    ImageCopyReader(loop::EventLoop& loop, overlay::ReaderEvents events, const MonitorOnXwayland& monitor);
    ~ImageCopyReader() override;

    void Request(const mask::Box& box) override;

private:
    static void SessionBufferSize(void* self, ext_image_copy_capture_session_v1* session, std::uint32_t width,
                                  std::uint32_t height);
    static void SessionShmFormat(void* self, ext_image_copy_capture_session_v1* session, std::uint32_t format);
    static void SessionDmabufDevice(void* self, ext_image_copy_capture_session_v1* session, wl_array* device);
    static void SessionDmabufFormat(void* self, ext_image_copy_capture_session_v1* session, std::uint32_t format,
                                    wl_array* modifiers);
    static void SessionDone(void* self, ext_image_copy_capture_session_v1* session);
    static void SessionStopped(void* self, ext_image_copy_capture_session_v1* session);
    static void FrameTransform(void* self, ext_image_copy_capture_frame_v1* frame, std::uint32_t transform);
    static void FrameDamage(void* self, ext_image_copy_capture_frame_v1* frame, std::int32_t x, std::int32_t y,
                            std::int32_t width, std::int32_t height);
    static void FramePresentationTime(void* self, ext_image_copy_capture_frame_v1* frame, std::uint32_t secondsHigh,
                                      std::uint32_t secondsLow, std::uint32_t nanoseconds);
    static void FrameReady(void* self, ext_image_copy_capture_frame_v1* frame);
    static void FrameFailed(void* self, ext_image_copy_capture_frame_v1* frame, std::uint32_t reason);

    // Buffers for the frames as the session last described them, the last
    // frame kept where they are of its size; throws platform::Exception
    // where they cannot be had.
    void MakeBuffers();
    // Fails unless a frame of the buffers there are comes in time.
    void WaitForFrames();
    // New buffers as the session last described them, the capture under way
    // going and the new buffers' first asked for; fails where there are none.
    void RemakeBuffers();
    void StartCapture();
    void EndCapture();
    // Hands the wanted box over from the last frame.
    void Answer();
    // Tells the owner once, from a turn of the loop of its own.
    void Fail(const std::string& reason);

    loop::EventLoop& loop_;
    overlay::ReaderEvents events_;
    mask::Box screen_;  // the monitor, in the mask's coordinates
    WatchedConnection connection_;
    OwnedCaptureSource source_;
    OwnedCaptureSession session_;

    // A description of the buffers: a size in the output's own pixels and
    // the shared-memory formats offered, in the compositor's order.
    struct Description {
        std::uint32_t Width = 0;
        std::uint32_t Height = 0;
        std::vector<std::uint32_t> Formats;
        friend bool operator==(const Description&, const Description&) = default;
    };
    // Its events come in any order and count only once done ends them.
    Description describing_;
    Description offered_;  // as the session last described the buffers
    bool described_ = false;
    Description made_;  // what the buffers there are were made for
    int bufferWidth_ = 0;
    int bufferHeight_ = 0;
    bool redBlueSwapped_ = false;  // in the buffers' format
    // False once a capture failed for its buffer, until the session
    // describes the buffers anew.
    bool frameFits_ = true;
    // Whether the session described the buffers while the capture under way
    // was: a failure for its buffer then follows that description.
    bool describedDuringCapture_ = false;
    std::unique_ptr<SharedBuffers> buffers_;
    // What changed in each buffer since it last took a frame: the whole
    // buffer until its first.
    std::array<mask::Box, 2> stale_;

    // Declared after the buffers: a frame under way goes before them.
    OwnedCaptureFrame frame_;
    int captureSlot_ = 0;
    std::uint32_t captureTransform_ = 0;
    mask::Box captureDamage_;

    int lastSlot_ = -1;  // the buffer holding the last frame; -1 before the first
    std::uint32_t lastTransform_ = 0;
    mask::Box wanted_;  // asked for, and not answered yet
    // A transformed frame's pixels as the output shows them, or those of a
    // frame whose format swaps red and blue, as the mask holds them.
    std::vector<std::uint32_t> turned_;

    std::unique_ptr<loop::Watch> frameWait_;
    std::unique_ptr<loop::Watch> firstFrameWait_;
    overlay::FailOnce failure_;
};

}  // namespace wayland
