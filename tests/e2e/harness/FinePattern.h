#pragma once

#include <wayland-client.h>

#include <cstddef>

#include "harness/HeadlessCompositor.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"

namespace e2e {

// A surface of the test's own over every window of the compositor's one
// output (on its top layer, beneath the overlay layer), drawn in the output's
// own pixels at the scale it has when made: no pixel is like its neighbours,
// so a disc read or shown at another scale cannot invert it exactly. It takes
// no input.
class FinePattern {
public:
    explicit FinePattern(const HeadlessCompositor& compositor);
    FinePattern(const FinePattern&) = delete;
    FinePattern& operator=(const FinePattern&) = delete;
    ~FinePattern();

private:
    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    zwlr_layer_shell_v1* layerShell_ = nullptr;
    wl_output* output_ = nullptr;
    int scale_ = 1;
    wl_surface* surface_ = nullptr;
    zwlr_layer_surface_v1* layerSurface_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    bool configured_ = false;
    void* pixels_ = nullptr;
    std::size_t size_ = 0;
    wl_buffer* buffer_ = nullptr;
};

}  // namespace e2e
