/*
 * Drives one overlay surface through steps that each return at once and are resumed by the
 * compositor's events. Changes gather in owed_; Advance moves them into a screen read, or straight
 * into the picture when no pixels are lacking, and Commit draws the picture into a free buffer. A
 * non-null frame_ means a read is under way and commitOwed_ means a picture waits for a buffer;
 * Advance starts nothing while either holds. A failure met in an event is only recorded in
 * failure_, and the next Present throws it.
 */
#include "backends/wayland/LayerPresenter.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "backends/wayland/DestroyOnce.h"
#include "backends/wayland/OutputMatch.h"
#include "backends/wayland/OutputTransform.h"

namespace wayland {
namespace {

constexpr int CaptureSlot = 2;
constexpr int Slots = 3;  // two the surface shows in turn, one the screen is read into
constexpr auto SetUpTimeout = std::chrono::seconds(2);
// A read covers at least this much of the screen on each side: a tick's
// disc, moved by a step, fits, so the buffer read into keeps its shape and
// no new one is made for each tick.
constexpr int ReadSide = 96;

// One side of a read: at least ReadSide long where the screen allows, kept
// within [low, high).
std::pair<int, int> WidenedSide(int from, int to, int low, int high) {
    // The upper limit is applied last, so wanted never exceeds the screen and the clamp's bounds
    // below stay in order. For 10 to 30 on a side of 0 to 1920, wanted is 96 and grow 76; 10 - 38
    // = -28 is clamped to 0, giving 0 to 96: the length is kept and the range shifts instead of
    // being cut.
    const int wanted = std::min(std::max(to - from, ReadSide), high - low);
    const int grow = wanted - (to - from);
    from = std::clamp(from - grow / 2, low, high - wanted);
    return {from, from + wanted};
}

mask::Box Widened(const mask::Box& box, const mask::Box& screen) {
    const auto [left, right] = WidenedSide(box.Left, box.Right, screen.Left, screen.Right);
    const auto [top, bottom] = WidenedSide(box.Top, box.Bottom, screen.Top, screen.Bottom);
    return {left, top, right, bottom};
}

std::string Listed(const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names) {
        list += (list.empty() ? "" : ", ") + name;
    }
    return list;
}

// Checks all four globals before throwing, so that one message lists everything that is lacking.
std::unique_ptr<Connection> ConnectFor() {
    auto connection = std::make_unique<Connection>();
    std::vector<std::string> missing;
    if (connection->Compositor() == nullptr) {
        missing.emplace_back(wl_compositor_interface.name);
    }
    if (connection->Shm() == nullptr) {
        missing.emplace_back(wl_shm_interface.name);
    }
    if (connection->LayerShell() == nullptr) {
        missing.emplace_back(zwlr_layer_shell_v1_interface.name);
    }
    if (connection->ScreenCopy() == nullptr) {
        missing.emplace_back(zwlr_screencopy_manager_v1_interface.name);
    }
    if (!missing.empty()) {
        throw MissingProtocols(missing);
    }
    return connection;
}

// The result belongs to the connection's outputs, and the presenter keeps its address for as long
// as it lives.
const Output& Showing(const Connection& connection, const MonitorOnXwayland& monitor) {
    const Output* output = OutputShowing(connection.Outputs(), monitor.Name, monitor.Area.Left, monitor.Area.Top);
    if (output == nullptr) {
        throw platform::Exception("Wayland: no output of the compositor shows the monitor " + monitor.Name + " at " +
                                  std::to_string(monitor.Area.Left) + "," + std::to_string(monitor.Area.Top));
    }
    return *output;
}

// Both formats take 32 bits a pixel with the colours in the same place and differ only in the top
// byte, so the same row code can read either.
bool Readable(std::uint32_t format) {
    return format == WL_SHM_FORMAT_ARGB8888 || format == WL_SHM_FORMAT_XRGB8888;
}

}  // namespace

// The base class is built before names_, so the message is made from the parameter.
MissingProtocols::MissingProtocols(const std::vector<std::string>& names)
    : platform::Exception("the compositor lacks " + Listed(names)), names_(names) {}

// The initialisers follow the order in which the members are declared, and each needs the one
// before: the output is looked up in the connection, and the picture takes its scale from the
// output.
LayerPresenter::LayerPresenter(const MonitorOnXwayland& monitor)
    : connection_(ConnectFor()),
      output_(&Showing(*connection_, monitor)),
      picture_(monitor.Area, output_->Scale) {
    const int scale = picture_.Scale();
    // Each slot can hold the whole monitor at the output's scale, four bytes a pixel, so a picture
    // of any box within it fits. A 1920x1080 monitor at scale 2 needs 3840 * 2160 * 4 = 33177600
    // bytes a slot.
    buffers_ = std::make_unique<SharedBuffers>(connection_->Shm(), Slots,
                                               static_cast<std::size_t>(monitor.Area.Width()) * scale *
                                                   static_cast<std::size_t>(monitor.Area.Height()) * scale * 4);
    buffers_->OnRelease(BufferReleased, this);
    // The destructor does not run when a constructor throws, and these are raw protocol objects,
    // so the handler releases them itself.
    try {
        surface_ = wl_compositor_create_surface(connection_->Compositor());
        // Every press and every motion goes to whatever lies beneath.
        wl_region* nothing = wl_compositor_create_region(connection_->Compositor());
        wl_surface_set_input_region(surface_, nothing);
        // The compositor copies the region when it is set, so the object can go at once.
        wl_region_destroy(nothing);
        wl_surface_set_buffer_scale(surface_, scale);
        layerSurface_ = zwlr_layer_shell_v1_get_layer_surface(connection_->LayerShell(), surface_, output_->Proxy,
                                                              ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "streicher");
        // Static because libwayland keeps the pointer to the table and does not copy it.
        static constexpr zwlr_layer_surface_v1_listener events{Configure, Closed};
        zwlr_layer_surface_v1_add_listener(layerSurface_, &events, this);
        zwlr_layer_surface_v1_set_anchor(layerSurface_,
                                         ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
        // Placed from the output's edges, whatever panels keep free.
        zwlr_layer_surface_v1_set_exclusive_zone(layerSurface_, -1);
        zwlr_layer_surface_v1_set_keyboard_interactivity(layerSurface_,
                                                         ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
        // With only the top and left edges anchored, the protocol wants a size that is not zero.
        // committedBox_ records this size and the margins of zero, since Commit sends only what
        // differs from it.
        zwlr_layer_surface_v1_set_size(layerSurface_, 1, 1);
        committedBox_ = {monitor.Area.Left, monitor.Area.Top, monitor.Area.Left + 1, monitor.Area.Top + 1};
        // The first commit carries no buffer: a layer surface must be configured before one is
        // attached. The round trip brings the configure that answers it.
        wl_surface_commit(surface_);
        connection_->RoundTrip(SetUpTimeout);
        // Looked at first, so that a recorded reason is reported rather than the general message
        // below.
        if (!failure_.empty()) {
            throw platform::Exception(failure_);
        }
        if (!configured_) {
            throw platform::Exception("Wayland: the compositor did not place the overlay");
        }
    } catch (...) {
        ReleaseSurface();
        throw;
    }
}

LayerPresenter::~LayerPresenter() {
    ReleaseSurface();
}

// Shared by the destructor and a failed constructor, so any of the objects may still be null. The
// layer surface must go before the wl_surface it gives a role to, and the buffers go once no
// surface shows them.
void LayerPresenter::ReleaseSurface() {
    EndCapture();
    DestroyOnce(layerSurface_, zwlr_layer_surface_v1_destroy);
    DestroyOnce(surface_, wl_surface_destroy);
    buffers_.reset();
    // The surface goes at once, not whenever the connection is next used.
    wl_display_flush(connection_->Display());
}

// Part of a change that lies off the monitor is dropped here, so owed_ stays within the screen.
void LayerPresenter::Present(const mask::InversionMask& mask, const mask::Box& changed) {
    if (!failure_.empty()) {
        throw platform::Exception(failure_);
    }
    // Only the address is kept. Advance and CaptureReady read the mask after Present has returned,
    // so it must outlive them and is seen as it is by then.
    mask_ = &mask;
    owed_ = owed_.United(changed.Intersected(picture_.Screen()));
    Advance();
    Flush();
}

// Does nothing while a read or a commit is pending, or when no pixels are shown. The caller gets
// no sign of this and may simply ask again later.
void LayerPresenter::Renew() {
    if (!failure_.empty() || frame_ != nullptr || commitOwed_ || picture_.Bounds().Empty()) {
        return;
    }
    // The bounds are taken before Forget, which leaves the picture with nothing to show.
    owed_ = owed_.United(picture_.Bounds());
    picture_.Forget();
    // The empty picture has to be committed before the read is requested, or the read would
    // contain the overlay itself. If both buffers are busy, Commit sets commitOwed_ and Advance
    // holds back; BufferReleased then runs the two in the same order.
    Commit();
    Advance();
    Flush();
}

void LayerPresenter::Advance() {
    if (frame_ != nullptr || commitOwed_ || owed_.Empty() || mask_ == nullptr || !failure_.empty()) {
        return;
    }
    // The box moves out of owed_ here, so changes made during the read gather there apart from the
    // ones the read serves.
    const mask::Box changed = owed_;
    owed_ = {};
    const mask::Box unread = picture_.Unread(*mask_, changed);
    // Every pixel needed is already held, as when the shape only shrinks, so the picture is
    // updated with an empty read.
    if (unread.Empty()) {
        picture_.Update(*mask_, changed, {}, {});
        Commit();
        return;
    }
    const mask::Box& screen = picture_.Screen();
    const mask::Box read = RegionToCopy(Widened(unread, screen), screen, output_->Transform);
    // The region is asked for relative to the output's corner, while boxes are in the mask's
    // coordinates: on a monitor starting at x 1920, a read from 2000 is asked for at 80. The 0
    // keeps the pointer's image out of the copy.
    frame_ = zwlr_screencopy_manager_v1_capture_output_region(connection_->ScreenCopy(), 0, output_->Proxy,
                                                              read.Left - screen.Left, read.Top - screen.Top,
                                                              read.Width(), read.Height());
    // The null entries stand for damage, linux_dmabuf and buffer_done. libwayland aborts on an
    // event without a handler, so the manager must be bound at a version that does not send them.
    static constexpr zwlr_screencopy_frame_v1_listener events{CaptureBuffer, CaptureFlags, CaptureReady,
                                                              CaptureFailed, nullptr,      nullptr,
                                                              nullptr};
    zwlr_screencopy_frame_v1_add_listener(frame_, &events, this);
    // What the answer is judged by is stored now, since owed_ and the output's transform may both
    // change before the copy is ready.
    captureChanged_ = changed;
    captureTransform_ = output_->Transform;
    captureRead_ = read;
    captureBottomUp_ = false;
    captureCopied_ = false;
}

void LayerPresenter::EndCapture() {
    DestroyOnce(frame_, zwlr_screencopy_frame_v1_destroy);
}

void LayerPresenter::CaptureBuffer(void* self, zwlr_screencopy_frame_v1*, std::uint32_t format, std::uint32_t width,
                                   std::uint32_t height, std::uint32_t stride) {
    auto& presenter = *static_cast<LayerPresenter*>(self);
    // A frame may be copied only once, so any further offer for it is passed over.
    if (presenter.captureCopied_) {
        return;
    }
    // The sizes come unsigned and Shape takes int, so they are checked before the casts. A refusal
    // is final: the failure set here keeps Advance from asking again.
    if (!Readable(format) || width > INT_MAX || height > INT_MAX || stride > INT_MAX ||
        !presenter.buffers_->Shape(CaptureSlot, static_cast<int>(width), static_cast<int>(height),
                                   static_cast<int>(stride), format)) {
        presenter.EndCapture();
        presenter.Fail("Wayland: the compositor offers the screen's pixels only as " + std::to_string(width) + "x" +
                       std::to_string(height) + " in format " + std::to_string(format));
        return;
    }
    // This only queues the request; the Flush at the end of HandleEvents sends it.
    zwlr_screencopy_frame_v1_copy(presenter.frame_, presenter.buffers_->Buffer(CaptureSlot));
    presenter.captureCopied_ = true;
}

void LayerPresenter::CaptureFlags(void* self, zwlr_screencopy_frame_v1*, std::uint32_t flags) {
    // The flags arrive before the ready event, which needs them to know whether the first row in
    // memory is the top or the bottom one.
    static_cast<LayerPresenter*>(self)->captureBottomUp_ = (flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT) != 0;
}

void LayerPresenter::CaptureReady(void* self, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t,
                                  std::uint32_t) {
    auto& presenter = *static_cast<LayerPresenter*>(self);
    if (presenter.output_->Transform != presenter.captureTransform_) {
        // The output turned while it was read: which way the copy lies is
        // not known, so it is read again.
        presenter.owed_ = presenter.owed_.United(presenter.captureChanged_);
        presenter.EndCapture();
        presenter.Advance();
        return;
    }
    // From here on beneath is a view, first of the shared slot and then, on a turned or flipped
    // output, of upright_.
    PixelRows beneath = presenter.buffers_->Rows(CaptureSlot, presenter.captureBottomUp_);
    if (const std::int32_t transform = presenter.output_->Transform; transform != WL_OUTPUT_TRANSFORM_NORMAL) {
        const bool turned = Turned(transform);
        // Carries only the shape, as the storage is sized from it. With a quarter turn a copy 96
        // wide and 200 high becomes 200 wide and 96 high, with a stride of 200 counted in pixels,
        // not bytes.
        const mask::PixelRows upright{nullptr, turned ? beneath.Height : beneath.Width,
                                      turned ? beneath.Width : beneath.Height,
                                      static_cast<std::size_t>(turned ? beneath.Height : beneath.Width)};
        presenter.upright_.resize(static_cast<std::size_t>(upright.Width) * static_cast<std::size_t>(upright.Height));
        const mask::PixelRows into{presenter.upright_.data(), upright.Width, upright.Height, upright.Stride};
        Upright({beneath.Pixels, beneath.Width, beneath.Height, beneath.Stride, beneath.BottomUp}, transform, into);
        beneath = {into.Pixels, into.Width, into.Height, into.Stride};
    }
    // The pixels must be taken before Advance runs, as a new read reuses both the capture slot and
    // upright_. The box is the one stored with the request; later changes are still in owed_.
    presenter.picture_.Update(*presenter.mask_, presenter.captureChanged_, presenter.captureRead_, beneath);
    // Clearing the frame is what lets Advance start the next read.
    presenter.EndCapture();
    presenter.Commit();
    presenter.Advance();
}

void LayerPresenter::CaptureFailed(void* self, zwlr_screencopy_frame_v1*) {
    // The pixels stay owed; the next change asks for them again, so a
    // compositor that keeps failing is not asked in a loop.
    auto& presenter = *static_cast<LayerPresenter*>(self);
    presenter.owed_ = presenter.owed_.United(presenter.captureChanged_);
    presenter.EndCapture();
}

// Draws the whole picture into a free slot and commits it together with the surface's new place
// and size. When no slot is free it draws nothing and leaves the work to BufferReleased, which
// shows the picture as it stands by then.
void LayerPresenter::Commit() {
    int slot = nextSlot_;
    if (buffers_->Busy(slot)) {
        // Swaps 0 and 1; the capture slot is never put on the surface.
        slot = 1 - slot;
        if (buffers_->Busy(slot)) {
            commitOwed_ = true;
            return;
        }
    }
    commitOwed_ = false;
    const int scale = picture_.Scale();
    mask::Box box = picture_.Bounds();
    if (box.Empty()) {
        // Nothing to show: one transparent pixel where the surface was.
        box = {committedBox_.Left, committedBox_.Top, committedBox_.Left + 1, committedBox_.Top + 1};
    }
    // The surface is measured in units of the output's scale and the buffer in pixels: a box of
    // 50x40 at scale 2 needs a buffer of 100x80 with a stride of 400 bytes.
    const int width = box.Width() * scale;
    const int height = box.Height() * scale;
    if (!buffers_->Shape(slot, width, height, width * 4, WL_SHM_FORMAT_ARGB8888)) {
        Fail("Wayland: no buffer for the overlay's picture");
        return;
    }
    const PixelRows rows = buffers_->Rows(slot);
    if (picture_.Bounds().Empty()) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                rows.At(x, y) = 0;
            }
        }
    } else {
        picture_.Draw(rows);
    }
    // Size and margins take effect only with wl_surface_commit, so the overlay moves, resizes and
    // changes its picture in one step.
    if (box.Width() != committedBox_.Width() || box.Height() != committedBox_.Height()) {
        zwlr_layer_surface_v1_set_size(layerSurface_, static_cast<std::uint32_t>(box.Width()),
                                       static_cast<std::uint32_t>(box.Height()));
    }
    if (box.Left != committedBox_.Left || box.Top != committedBox_.Top) {
        const mask::Box& screen = picture_.Screen();
        // The margins go top, right, bottom, left. Only the two on the anchored edges count, and
        // they act as the box's offset from the output's corner.
        zwlr_layer_surface_v1_set_margin(layerSurface_, box.Top - screen.Top, 0, 0, box.Left - screen.Left);
    }
    wl_surface_attach(surface_, buffers_->Buffer(slot), 0, 0);
    // The slots take turns and each is drawn anew, so all of it is declared changed; the
    // compositor cuts the area to the surface.
    wl_surface_damage(surface_, 0, 0, INT32_MAX, INT32_MAX);
    wl_surface_commit(surface_);
    // The compositor may read the buffer until it releases it, so the slot must not be drawn into
    // before then.
    buffers_->MarkBusy(slot);
    nextSlot_ = 1 - slot;
    committedBox_ = box;
}

// Advance follows because it was held back while the commit was owed, and changes may have
// gathered since.
void LayerPresenter::BufferReleased(void* self) {
    auto& presenter = *static_cast<LayerPresenter*>(self);
    if (presenter.commitOwed_) {
        presenter.Commit();
        presenter.Advance();
    }
}

void LayerPresenter::Configure(void* self, zwlr_layer_surface_v1* surface, std::uint32_t serial, std::uint32_t,
                               std::uint32_t) {
    // The overlay sizes itself; acknowledging is all a configure asks of it.
    zwlr_layer_surface_v1_ack_configure(surface, serial);
    static_cast<LayerPresenter*>(self)->configured_ = true;
}

void LayerPresenter::Closed(void* self, zwlr_layer_surface_v1*) {
    static_cast<LayerPresenter*>(self)->Fail("Wayland: the compositor took the overlay away");
}

void LayerPresenter::HandleEvents() noexcept {
    try {
        connection_->DispatchArrived();
    } catch (const std::exception& error) {
        Fail(error.what());
    }
    // The handlers only queue their requests, such as copies, commits and acknowledgements, so
    // they are sent here, even after a failure.
    Flush();
}

void LayerPresenter::Flush() noexcept {
    bool sent = true;
    try {
        sent = connection_->Flush();
    } catch (const std::exception& error) {
        Fail(error.what());
    }
    // True only when the state changes. The first send that blocks calls watchWrite_(true),
    // further blocked ones do nothing, and the first that gets through calls watchWrite_(false).
    // An exception leaves sent true, so a watch in place is ended. Until a callback is set the
    // state is not recorded, so it hears of a block that began earlier.
    if (sent != !writeBlocked_ && watchWrite_) {
        writeBlocked_ = !sent;
        watchWrite_(writeBlocked_);
    }
}

// The first reason is kept, as later ones tend to follow from it, and it is never cleared. An
// empty failure_ means all is well, so a reason must have text.
void LayerPresenter::Fail(const std::string& reason) {
    if (failure_.empty()) {
        failure_ = reason;
    }
}

}  // namespace wayland
