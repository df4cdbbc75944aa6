// The Wayland objects the program holds, each destroyed with its owner:
// std::unique_ptr with a deleter named after what it destroys.
#pragma once

#include <wayland-client.h>

#include <memory>

#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "wlr-screencopy-unstable-v1-client-protocol.h"

namespace wayland {

struct DisplayDisconnect {
    void operator()(wl_display* display) const { wl_display_disconnect(display); }
};
struct RegistryDestroy {
    void operator()(wl_registry* registry) const { wl_registry_destroy(registry); }
};
struct CompositorDestroy {
    void operator()(wl_compositor* compositor) const { wl_compositor_destroy(compositor); }
};
struct ShmDestroy {
    void operator()(wl_shm* shm) const { wl_shm_destroy(shm); }
};
struct ShmPoolDestroy {
    void operator()(wl_shm_pool* pool) const { wl_shm_pool_destroy(pool); }
};
struct BufferDestroy {
    void operator()(wl_buffer* buffer) const { wl_buffer_destroy(buffer); }
};
struct CallbackDestroy {
    void operator()(wl_callback* callback) const { wl_callback_destroy(callback); }
};
struct RegionDestroy {
    void operator()(wl_region* region) const { wl_region_destroy(region); }
};
struct SurfaceDestroy {
    void operator()(wl_surface* surface) const { wl_surface_destroy(surface); }
};
struct LayerShellDestroy {
    void operator()(zwlr_layer_shell_v1* shell) const { zwlr_layer_shell_v1_destroy(shell); }
};
struct LayerSurfaceDestroy {
    void operator()(zwlr_layer_surface_v1* surface) const { zwlr_layer_surface_v1_destroy(surface); }
};
struct ScreencopyManagerDestroy {
    void operator()(zwlr_screencopy_manager_v1* manager) const { zwlr_screencopy_manager_v1_destroy(manager); }
};
struct ScreencopyFrameDestroy {
    void operator()(zwlr_screencopy_frame_v1* frame) const { zwlr_screencopy_frame_v1_destroy(frame); }
};
// An output is released where the compositor knows release (wl_output 3),
// else only forgotten.
struct OutputRelease {
    void operator()(wl_output* output) const {
        if (wl_output_get_version(output) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
            wl_output_release(output);
        } else {
            wl_output_destroy(output);
        }
    }
};

using OwnedDisplay = std::unique_ptr<wl_display, DisplayDisconnect>;
using OwnedRegistry = std::unique_ptr<wl_registry, RegistryDestroy>;
using OwnedCompositor = std::unique_ptr<wl_compositor, CompositorDestroy>;
using OwnedShm = std::unique_ptr<wl_shm, ShmDestroy>;
using OwnedShmPool = std::unique_ptr<wl_shm_pool, ShmPoolDestroy>;
using OwnedBuffer = std::unique_ptr<wl_buffer, BufferDestroy>;
using OwnedCallback = std::unique_ptr<wl_callback, CallbackDestroy>;
using OwnedRegion = std::unique_ptr<wl_region, RegionDestroy>;
using OwnedSurface = std::unique_ptr<wl_surface, SurfaceDestroy>;
using OwnedLayerShell = std::unique_ptr<zwlr_layer_shell_v1, LayerShellDestroy>;
using OwnedLayerSurface = std::unique_ptr<zwlr_layer_surface_v1, LayerSurfaceDestroy>;
using OwnedScreencopyManager = std::unique_ptr<zwlr_screencopy_manager_v1, ScreencopyManagerDestroy>;
using OwnedScreencopyFrame = std::unique_ptr<zwlr_screencopy_frame_v1, ScreencopyFrameDestroy>;
using OwnedOutput = std::unique_ptr<wl_output, OutputRelease>;

}  // namespace wayland
