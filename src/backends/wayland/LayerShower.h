// The overlay on a Wayland compositor: a layer surface on the overlay layer
// of the output that shows the monitor, taking no keyboard and no pointer,
// sized and placed to the picture's shown pixels, opaque there and clear
// elsewhere, on a connection of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backends/loop/EventLoop.h"
#include "backends/overlay/Shower.h"
#include "backends/wayland/MonitorOnXwayland.h"
#include "backends/wayland/SharedBuffers.h"
#include "backends/wayland/WatchedConnection.h"

namespace wayland {

class LayerShower : public overlay::Shower {
public:
    // Connects to the compositor and puts the surface on the output showing
    // the monitor; waits for the compositor to place it. Throws
    // platform::Exception where that cannot be done.
    LayerShower(loop::EventLoop& loop, overlay::ShowerFailed failed, const MonitorOnXwayland& monitor);
    ~LayerShower() override;

    overlay::OverlayPicture Picture() const override;
    bool Fits(const overlay::OverlayPicture& picture) const override { return picture.Scale() == output_->Scale; }
    int Scale() const override { return output_->Scale; }
    overlay::OverlayPicture::Elsewhere Elsewhere() const override { return overlay::OverlayPicture::Elsewhere::Clear; }
    void Show(const overlay::OverlayPicture& picture, const mask::Box& box) override;
    void Hide() override;

private:
    static void LayerSurfaceConfigure(void* self, zwlr_layer_surface_v1* surface, std::uint32_t serial,
                                      std::uint32_t width, std::uint32_t height);
    static void LayerSurfaceClosed(void* self, zwlr_layer_surface_v1* surface);
    static void BufferReleased(void* self);

    void Commit();
    void MakeBuffers(int scale);
    void Fail(const std::string& reason);

    overlay::ShowerFailed failed_;
    mask::Box screen_;
    WatchedConnection connection_;
    const Output* output_;
    std::unique_ptr<SharedBuffers> buffers_;
    OwnedSurface surface_;
    OwnedLayerSurface layerSurface_;
    const overlay::OverlayPicture* picture_ = nullptr;
    bool configured_ = false;
    bool setUp_ = false;
    bool commitOwed_ = false;
    int nextSlot_ = 0;
    mask::Box committedBox_;
    int committedScale_ = 1;
    std::string failure_;
    bool failedOnce_ = false;
};

}  // namespace wayland
