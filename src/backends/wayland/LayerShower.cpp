/*
 * Puts a picture that its caller owns and changes on an overlay surface, without reading the
 * screen. Show remembers the picture and Commit draws it whole into one of two buffers; when the
 * compositor holds both, commitOwed_ is set and BufferReleased commits later. committedBox_ and
 * committedScale_ mirror what the compositor was last told, so only differences are sent. A
 * failure during construction is thrown; a later one goes to the failed callback and is thrown by
 * each following Show.
 */
#include "backends/wayland/LayerShower.h"

#include <climits>

#include "backends/wayland/Texts.h"

namespace wayland {
namespace {

constexpr int Slots = 2;  // the surface shows them in turn
constexpr auto SetUpTimeout = std::chrono::seconds(2);
// What the picture inverts, and the alpha every shown pixel carries.
constexpr std::uint32_t Colour = 0x00FFFFFFu;
constexpr std::uint32_t Opaque = 0xFF000000u;

// Hands back its argument so that the check can stand inside the initialiser of output_, before
// the outputs are searched.
const Connection& WithLayerShell(const Connection& connection) {
    if (connection.Compositor() == nullptr || connection.Shm() == nullptr || connection.LayerShell() == nullptr) {
        throw platform::Exception(texts::NoLayerShell);
    }
    return connection;
}

}  // namespace

// The connection's callback holds this, so the object must stay at one address. failed_ is
// declared before connection_ and is therefore ready when the connection is made.
LayerShower::LayerShower(loop::EventLoop& loop, overlay::ShowerFailed failed, const MonitorOnXwayland& monitor)
    : failed_(std::move(failed)),
      screen_(monitor.Area),
      connection_(loop, [this](const std::string& reason) { Fail(reason); }),
      output_(&OutputFor(WithLayerShell(*connection_), monitor)) {
    MakeBuffers(output_->Scale);
    surface_.reset(wl_compositor_create_surface(connection_->Compositor()));
    // Every press and every motion goes to whatever lies beneath.
    const OwnedRegion nothing(wl_compositor_create_region(connection_->Compositor()));
    wl_surface_set_input_region(surface_.get(), nothing.get());
    committedScale_ = output_->Scale;
    wl_surface_set_buffer_scale(surface_.get(), committedScale_);
    layerSurface_.reset(zwlr_layer_shell_v1_get_layer_surface(connection_->LayerShell(), surface_.get(),
                                                              output_->Proxy.get(), ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY,
                                                              "streicher"));
    // Entries are set by name and the rest stay null. The table is static because libwayland keeps
    // a pointer to it.
    static constexpr zwlr_layer_surface_v1_listener events = [] {
        zwlr_layer_surface_v1_listener table{};
        table.configure = LayerSurfaceConfigure;
        table.closed = LayerSurfaceClosed;
        return table;
    }();
    zwlr_layer_surface_v1_add_listener(layerSurface_.get(), &events, this);
    zwlr_layer_surface_v1_set_anchor(layerSurface_.get(),
                                     ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
    // Placed from the output's edges, whatever panels keep free.
    zwlr_layer_surface_v1_set_exclusive_zone(layerSurface_.get(), -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(layerSurface_.get(),
                                                     ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    zwlr_layer_surface_v1_set_size(layerSurface_.get(), 1, 1);
    // Matches the size just sent and the margins still at zero; Commit compares against it.
    committedBox_ = {screen_.Left, screen_.Top, screen_.Left + 1, screen_.Top + 1};
    // Committed without a buffer, since the compositor must configure the surface before one may
    // be attached.
    wl_surface_commit(surface_.get());
    connection_->RoundTrip(SetUpTimeout);
    if (!failure_.empty()) {
        throw platform::Exception(failure_);
    }
    if (!configured_) {
        throw platform::Exception(texts::OverlayNotPlaced);
    }
    // Set last: until here Fail only records the reason, so the caller gets the exception and not
    // the callback as well.
    setUp_ = true;
}

// The layer surface must go before the wl_surface it gives a role to. When the constructor throws,
// the members go in reverse order of declaration, which comes to the same.
LayerShower::~LayerShower() {
    layerSurface_.reset();
    surface_.reset();
    buffers_.reset();
}

// Takes the output's scale of this moment. Once that changes, Fits turns false for pictures made
// earlier.
overlay::OverlayPicture LayerShower::Picture() const {
    return overlay::OverlayPicture(screen_, output_->Scale, Colour, Opaque);
}

// The box is not used, as each commit draws the whole picture: the slots alternate, so a free one
// may hold an older state. Only the picture's address is kept, so it must outlive any owed commit
// and a later Hide.
void LayerShower::Show(const overlay::OverlayPicture& picture, const mask::Box&) {
    if (!failure_.empty()) {
        throw platform::Exception(failure_);
    }
    picture_ = &picture;
    Commit();
    connection_.Flush();
}

// Draws the same picture again, so the surface clears only if the picture's bounds are empty by
// now. Before the first Show there is nothing to take away.
void LayerShower::Hide() {
    if (picture_ != nullptr) {
        Show(*picture_, {});
    }
}

// One slot holds the whole monitor at this scale, at four bytes a pixel: 2560x1440 at scale 2
// takes 5120 * 2880 * 4 = 58982400 bytes. The new object knows no listener, so the release
// callback is registered again.
void LayerShower::MakeBuffers(int scale) {
    const auto side = static_cast<std::size_t>(scale);
    buffers_ = std::make_unique<SharedBuffers>(connection_->Shm(), Slots,
                                               static_cast<std::size_t>(screen_.Width()) * side *
                                                   static_cast<std::size_t>(screen_.Height()) * side * 4);
    buffers_->OnRelease(BufferReleased, this);
    nextSlot_ = 0;
}

void LayerShower::Commit() {
    // A picture at a larger scale than the buffers were made for (the
    // output's scale grew) gets new ones; the compositor lets go of the old.
    const int scale = picture_->Scale();
    const auto bytes = static_cast<std::size_t>(screen_.Width()) * static_cast<std::size_t>(scale) *
                       static_cast<std::size_t>(screen_.Height()) * static_cast<std::size_t>(scale) * 4;
    // Buffers only grow; a smaller scale fits into the ones at hand.
    if (bytes > buffers_->SlotBytes()) {
        MakeBuffers(scale);
    }
    int slot = nextSlot_;
    if (buffers_->Busy(slot)) {
        slot = 1 - slot;
        if (buffers_->Busy(slot)) {
            // Nothing is drawn yet, so several calls to Show in this state end in one commit of
            // the latest picture.
            commitOwed_ = true;
            return;
        }
    }
    commitOwed_ = false;
    mask::Box box = picture_->Bounds();
    const bool nothing = box.Empty();
    if (nothing) {
        // Nothing to show: one clear pixel where the surface was.
        box = {committedBox_.Left, committedBox_.Top, committedBox_.Left + 1, committedBox_.Top + 1};
    }
    // The buffer's sides are multiples of the scale, as the protocol demands: a box of 30x20 at
    // scale 2 gives 60x40 pixels and a stride of 240 bytes.
    const int width = box.Width() * scale;
    const int height = box.Height() * scale;
    if (!buffers_->Shape(slot, width, height, width * 4, WL_SHM_FORMAT_ARGB8888)) {
        Fail(texts::NoOverlayBuffer);
        return;
    }
    const overlay::PixelRows rows = buffers_->Rows(slot);
    if (nothing) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                rows.At(x, y) = 0;
            }
        }
    } else {
        picture_->Draw(rows, box, overlay::OverlayPicture::Elsewhere::Clear);
    }
    zwlr_layer_surface_v1* layer = layerSurface_.get();
    if (box.Width() != committedBox_.Width() || box.Height() != committedBox_.Height()) {
        zwlr_layer_surface_v1_set_size(layer, static_cast<std::uint32_t>(box.Width()),
                                       static_cast<std::uint32_t>(box.Height()));
    }
    // Margins are offsets from the output's corner: with the monitor at x 1920, a box starting at
    // 2100 gets a left margin of 180.
    if (box.Left != committedBox_.Left || box.Top != committedBox_.Top) {
        zwlr_layer_surface_v1_set_margin(layer, box.Top - screen_.Top, 0, 0, box.Left - screen_.Left);
    }
    // Like size and margins, the buffer scale waits for the commit, so it changes together with
    // the first buffer drawn for it.
    if (scale != committedScale_) {
        wl_surface_set_buffer_scale(surface_.get(), scale);
        committedScale_ = scale;
    }
    wl_surface_attach(surface_.get(), buffers_->Buffer(slot), 0, 0);
    wl_surface_damage(surface_.get(), 0, 0, INT32_MAX, INT32_MAX);
    wl_surface_commit(surface_.get());
    // The slot stays out of use until the compositor releases it, and the other is tried first
    // next time.
    buffers_->MarkBusy(slot);
    nextSlot_ = 1 - slot;
    committedBox_ = box;
}

// After a failure an owed commit is dropped, since the surface may already be gone on the
// compositor's side.
void LayerShower::BufferReleased(void* self) {
    auto& shower = *static_cast<LayerShower*>(self);
    if (shower.commitOwed_ && shower.failure_.empty()) {
        shower.Commit();
    }
}

void LayerShower::LayerSurfaceConfigure(void* self, zwlr_layer_surface_v1* surface, std::uint32_t serial,
                                        std::uint32_t, std::uint32_t) {
    // The overlay sizes itself; acknowledging is all a configure asks of it.
    zwlr_layer_surface_v1_ack_configure(surface, serial);
    static_cast<LayerShower*>(self)->configured_ = true;
}

void LayerShower::LayerSurfaceClosed(void* self, zwlr_layer_surface_v1*) {
    static_cast<LayerShower*>(self)->Fail(texts::OverlayTakenAway);
}

void LayerShower::Fail(const std::string& reason) {
    if (failure_.empty()) {
        failure_ = reason;
    }
    // Told once, and only once set up: a failure while setting up is thrown.
    if (!failedOnce_ && setUp_) {
        // Set before the call, so a callback that leads back into Fail is not called a second
        // time.
        failedOnce_ = true;
        failed_(reason);
    }
}

}  // namespace wayland
