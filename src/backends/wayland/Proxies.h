// The Wayland objects the program holds, each destroyed with its owner:
// std::unique_ptr with a deleter named after what it destroys.
#pragma once

#include <wayland-client.h>

#include <memory>

#include "ext-image-capture-source-v1-client-protocol.h"
#include "ext-image-copy-capture-v1-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "wlr-screencopy-unstable-v1-client-protocol.h"

namespace wayland {

// Disconnecting closes the connection and frees the display, but not the proxies made on it. An
// owner must therefore let its other proxies go first, for instance by declaring them after the
// display.
struct DisplayDisconnect {
    void operator()(wl_display* display) const { wl_display_disconnect(display); }
};
// The registry has no destructor request, so this frees the client's side only; globals already
// bound through it stay usable.
struct RegistryDestroy {
    void operator()(wl_registry* registry) const { wl_registry_destroy(registry); }
};
// Surfaces and regions made through the compositor object live on without it.
struct CompositorDestroy {
    void operator()(wl_compositor* compositor) const { wl_compositor_destroy(compositor); }
};
// Frees the proxy without a request; pools made from it are not affected.
struct ShmDestroy {
    void operator()(wl_shm* shm) const { wl_shm_destroy(shm); }
};
// Buffers cut from the pool stay valid: the compositor keeps the memory until the last of them is
// gone too.
struct ShmPoolDestroy {
    void operator()(wl_shm_pool* pool) const { wl_shm_pool_destroy(pool); }
};
// No release event reaches the listener after this, so an owner that waits for one must keep the
// buffer.
struct BufferDestroy {
    void operator()(wl_buffer* buffer) const { wl_buffer_destroy(buffer); }
};
// A callback destroyed before its event is cancelled: the listener does not run, and its data
// pointer may go.
struct CallbackDestroy {
    void operator()(wl_callback* callback) const { wl_callback_destroy(callback); }
};
// A surface copies a region when it is set, so the region can be destroyed right after that
// request.
struct RegionDestroy {
    void operator()(wl_region* region) const { wl_region_destroy(region); }
};
// A surface's role object, such as a layer surface, has to be destroyed before the surface itself.
struct SurfaceDestroy {
    void operator()(wl_surface* surface) const { wl_surface_destroy(surface); }
};
// Layer surfaces already made through the shell are not affected.
struct LayerShellDestroy {
    void operator()(zwlr_layer_shell_v1* shell) const { zwlr_layer_shell_v1_destroy(shell); }
};
// This unmaps the surface. It must run before SurfaceDestroy does for the wl_surface underneath,
// so an owner of both declares the wl_surface first.
struct LayerSurfaceDestroy {
    void operator()(zwlr_layer_surface_v1* surface) const { zwlr_layer_surface_v1_destroy(surface); }
};
// Frames already asked for carry on without the manager.
struct ScreencopyManagerDestroy {
    void operator()(zwlr_screencopy_manager_v1* manager) const { zwlr_screencopy_manager_v1_destroy(manager); }
};
// Also the way to abandon a copy under way: the listener hears nothing more of the frame.
struct ScreencopyFrameDestroy {
    void operator()(zwlr_screencopy_frame_v1* frame) const { zwlr_screencopy_frame_v1_destroy(frame); }
};
// Capture sources made through the manager stay usable.
struct OutputSourceManagerDestroy {
    void operator()(ext_output_image_capture_source_manager_v1* manager) const {
        ext_output_image_capture_source_manager_v1_destroy(manager);
    }
};
struct CaptureSourceDestroy {
    void operator()(ext_image_capture_source_v1* source) const { ext_image_capture_source_v1_destroy(source); }
};
// Sessions made through the manager keep running.
struct ImageCopyManagerDestroy {
    void operator()(ext_image_copy_capture_manager_v1* manager) const {
        ext_image_copy_capture_manager_v1_destroy(manager);
    }
};
// Frames of the session are objects of their own and need their own destruction.
struct CaptureSessionDestroy {
    void operator()(ext_image_copy_capture_session_v1* session) const {
        ext_image_copy_capture_session_v1_destroy(session);
    }
};
// A session allows one frame at a time, so the old frame has to go before the next is created.
struct CaptureFrameDestroy {
    void operator()(ext_image_copy_capture_frame_v1* frame) const { ext_image_copy_capture_frame_v1_destroy(frame); }
};
// An output is released where the compositor knows release (wl_output 3),
// else only forgotten.
struct OutputRelease {
    void operator()(wl_output* output) const {
        // The version is the one the output was bound with. Sending release to an older object
        // would be a protocol error, which ends the whole connection.
        if (wl_output_get_version(output) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
            wl_output_release(output);
        } else {
            // Only the client's proxy is freed; the compositor keeps its side until the connection
            // closes.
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
using OwnedOutputSourceManager =
    std::unique_ptr<ext_output_image_capture_source_manager_v1, OutputSourceManagerDestroy>;
using OwnedCaptureSource = std::unique_ptr<ext_image_capture_source_v1, CaptureSourceDestroy>;
using OwnedImageCopyManager = std::unique_ptr<ext_image_copy_capture_manager_v1, ImageCopyManagerDestroy>;
using OwnedCaptureSession = std::unique_ptr<ext_image_copy_capture_session_v1, CaptureSessionDestroy>;
using OwnedCaptureFrame = std::unique_ptr<ext_image_copy_capture_frame_v1, CaptureFrameDestroy>;
using OwnedOutput = std::unique_ptr<wl_output, OutputRelease>;

}  // namespace wayland
