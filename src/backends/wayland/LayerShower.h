// The overlay on a Wayland compositor: a layer surface on the overlay layer
// of the output that shows the monitor, taking no keyboard and no pointer,
// sized and placed to the picture's shown pixels, opaque there and clear
// elsewhere, on a connection of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backends/mask/EventLoop.h"
#include "backends/mask/Shower.h"
#include "backends/wayland/MonitorOnXwayland.h"
#include "backends/wayland/SharedBuffers.h"
#include "backends/wayland/WatchedConnection.h"

namespace wayland {

class LayerShower : public mask::Shower {
public:
    // Connects to the compositor and puts the surface on the output showing
    // the monitor; waits for the compositor to place it. Throws
    // platform::Exception where that cannot be done.
    LayerShower(mask::EventLoop& loop, mask::ShowerFailed failed, const MonitorOnXwayland& monitor);
    ~LayerShower() override;

    mask::OverlayPicture Picture() const override;
    bool Fits(const mask::OverlayPicture& picture) const override { return picture.Scale() == output_->Scale; }
    int Scale() const override { return output_->Scale; }
    mask::OverlayPicture::Elsewhere Elsewhere() const override { return mask::OverlayPicture::Elsewhere::Clear; }
    void Show(const mask::OverlayPicture& picture, const mask::Box& box) override;
    void Hide() override;

private:
    static void LayerSurfaceConfigure(void* self, zwlr_layer_surface_v1* surface, std::uint32_t serial,
                                      std::uint32_t width, std::uint32_t height);
    static void LayerSurfaceClosed(void* self, zwlr_layer_surface_v1* surface);
    static void BufferReleased(void* self);

    void Commit();
    void MakeBuffers(int scale);
    void Fail(const std::string& reason);

    mask::ShowerFailed failed_;
    mask::Box screen_;
    WatchedConnection connection_;
    const Output* output_;
    std::unique_ptr<SharedBuffers> buffers_;
    OwnedSurface surface_;
    OwnedLayerSurface layerSurface_;
    const mask::OverlayPicture* picture_ = nullptr;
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
