// The inversion mask shown on a Wayland compositor: a layer surface on the
// overlay layer of the output that holds the screen, taking no keyboard and no
// pointer, whose picture is the mask's pixels as the inverted output beneath
// them (read with wlr-screencopy) and transparent elsewhere.
//
// The road of one change: Present adds the changed box to what is owed and,
// unless a read is under way, asks the compositor for the pixels the picture
// does not show yet. When they arrive the picture takes them, the surface is
// moved and sized to the picture's box and committed with it, and whatever
// changed meanwhile is read next. Nothing waits for the compositor: its
// answers come through the event loop, which watches EventFd().
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backends/mask/MaskPresenter.h"
#include "backends/wayland/Connection.h"
#include "backends/wayland/OverlayPicture.h"
#include "backends/wayland/SharedBuffers.h"
#include "platform/SysUtils.h"

namespace wayland {

// Where the compositor lacks what the overlay needs; the message names it.
class MissingProtocols : public platform::Exception {
public:
    explicit MissingProtocols(const std::vector<std::string>& names);
    const std::vector<std::string>& Names() const { return names_; }

private:
    std::vector<std::string> names_;
};

// The X monitor the disc is drawn on: its RandR name, and its place in the
// mask, which is in X's coordinates.
struct MonitorOnXwayland {
    std::string Name;
    mask::Box Area;
};

class LayerPresenter : public mask::MaskPresenter {
public:
    // Connects to the compositor and puts the surface on the output showing
    // the monitor. Throws MissingProtocols where the compositor lacks a
    // protocol, platform::Exception where it cannot be set up.
    explicit LayerPresenter(const MonitorOnXwayland& monitor);
    ~LayerPresenter() override;

    // Throws platform::Exception once the compositor has failed or taken
    // the surface away.
    void Present(const mask::InversionMask& mask, const mask::Box& changed) override;

    // Reads all it shows afresh, as the screen beneath a picture that stood
    // still may have changed. For that one read the surface shows nothing:
    // the compositor's copy of the screen holds the surface too.
    void Renew();

    int EventFd() const { return connection_->Fd(); }
    // Handles what the compositor sent; never blocks. A failed connection
    // is kept for the next Present to report.
    void HandleEvents() noexcept;
    // Sends what is queued. While the socket takes no more, the event loop
    // is to call Flush again once it is writable: watchWrite(true) asks for
    // that, watchWrite(false) ends it.
    void Flush() noexcept;
    void OnWriteBlocked(std::function<void(bool)> watchWrite) { watchWrite_ = std::move(watchWrite); }

private:
    static void Configure(void* self, zwlr_layer_surface_v1* surface, std::uint32_t serial, std::uint32_t width,
                          std::uint32_t height);
    static void Closed(void* self, zwlr_layer_surface_v1* surface);
    static void CaptureBuffer(void* self, zwlr_screencopy_frame_v1* frame, std::uint32_t format, std::uint32_t width,
                              std::uint32_t height, std::uint32_t stride);
    static void CaptureFlags(void* self, zwlr_screencopy_frame_v1* frame, std::uint32_t flags);
    static void CaptureReady(void* self, zwlr_screencopy_frame_v1* frame, std::uint32_t secondsHigh,
                             std::uint32_t secondsLow, std::uint32_t nanoseconds);
    static void CaptureFailed(void* self, zwlr_screencopy_frame_v1* frame);
    static void BufferReleased(void* self);

    // Reads or commits what is owed, when nothing is under way.
    void Advance();
    void EndCapture();
    void Commit();
    void Fail(const std::string& reason);
    void ReleaseSurface();

    std::unique_ptr<Connection> connection_;
    const Output* output_ = nullptr;
    OverlayPicture picture_;
    std::unique_ptr<SharedBuffers> buffers_;
    wl_surface* surface_ = nullptr;
    zwlr_layer_surface_v1* layerSurface_ = nullptr;

    const mask::InversionMask* mask_ = nullptr;
    mask::Box owed_;  // changed, and not yet shown
    bool configured_ = false;
    bool commitOwed_ = false;
    int nextSlot_ = 0;
    mask::Box committedBox_;

    zwlr_screencopy_frame_v1* frame_ = nullptr;
    mask::Box captureChanged_;
    mask::Box captureRead_;
    bool captureBottomUp_ = false;
    bool captureCopied_ = false;
    std::int32_t captureTransform_ = WL_OUTPUT_TRANSFORM_NORMAL;
    std::vector<std::uint32_t> upright_;  // a read of a turned or flipped output, laid upright

    std::string failure_;
    std::function<void(bool)> watchWrite_;
    bool writeBlocked_ = false;
};

}  // namespace wayland
