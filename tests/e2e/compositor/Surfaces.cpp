// wl_compositor's surfaces and regions. A commit copies the buffer's pixels
// and gives the buffer back at once; a surface without a role (Xwayland's
// windows) is kept but never shown, as this screen shows only layer surfaces.
#include <algorithm>
#include <cstring>

#include "compositor/Scene.h"
#include "wlr-layer-shell-unstable-v1-server-protocol.h"

namespace e2e::compositor {
namespace {

// Answers wl_compositor, wl_surface and wl_region requests. Binding the global ties a client to
// the Scene, and creating a surface makes a heap Surface, held as its resource's user data and
// freed by the resource's destroy handler. Attach, scale and frame requests only fill pending
// fields; the commit applies them, copying pixels into the Surface and handing the frame callbacks
// to the Scene. A surface with a layer also gets its layer state applied there. The user data cast
// is unchecked, so SurfaceOf must be given a wl_surface resource made here.
Surface& SurfaceOf(wl_resource* resource) {
    return *static_cast<Surface*>(wl_resource_get_user_data(resource));
}

// Destroying the resource runs its destroy handler: for a surface that is SurfaceGone, which frees
// the state. A region has neither state nor handler.
void DestroyResource(wl_client*, wl_resource* resource) {
    wl_resource_destroy(resource);
}

void SurfaceAttach(wl_client*, wl_resource* resource, wl_resource* buffer, std::int32_t, std::int32_t) {
    Surface& surface = SurfaceOf(resource);
    surface.PendingBuffer.Watch(buffer);
    // Kept apart from the buffer pointer because attaching null is a request too: it empties the
    // surface at the next commit, while a commit with no attach keeps the old pixels.
    surface.Attached = true;
}

void SurfaceDamage(wl_client*, wl_resource*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {
    // Each commit takes the whole buffer.
}

void SurfaceFrame(wl_client* client, wl_resource* resource, std::uint32_t id) {
    wl_resource* callback = wl_resource_create(client, &wl_callback_interface, 1, id);
    if (callback == nullptr) {
        wl_client_post_no_memory(client);
        return;
    }
    // A wl_callback has no requests, so it needs no implementation. The surface holds the callback
    // until a commit passes it to the scene.
    wl_resource_set_implementation(callback, nullptr, nullptr, nullptr);
    SurfaceOf(resource).PendingFrames.push_back(callback);
}

void SurfaceRegion(wl_client*, wl_resource*, wl_resource*) {
    // Nothing here takes input, and every pixel is composited.
}

// Pixels are copied as they lie in the buffer, so a turned or flipped one is refused. A posted
// error ends the client's connection.
void SurfaceBufferTransform(wl_client*, wl_resource* resource, std::int32_t transform) {
    if (transform != WL_OUTPUT_TRANSFORM_NORMAL) {
        wl_resource_post_error(resource, WL_DISPLAY_ERROR_IMPLEMENTATION, "no transformed buffers here");
    }
}

void SurfaceBufferScale(wl_client*, wl_resource* resource, std::int32_t scale) {
    if (scale < 1) {
        wl_resource_post_error(resource, WL_SURFACE_ERROR_INVALID_SCALE, "scale %d", scale);
        return;
    }
    // Stays set after a commit, so a scale holds until another request replaces it.
    SurfaceOf(resource).PendingScale = scale;
}

void SurfaceDamageBuffer(wl_client*, wl_resource*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}

void SurfaceOffset(wl_client*, wl_resource*, std::int32_t, std::int32_t) {}

// Copies the buffer's pixels; false, with the client's error posted, when
// this compositor cannot read it.
bool TakeBuffer(Surface& surface, wl_resource* buffer) {
    // Null means the buffer was not made through wl_shm, so there is no memory to read here.
    wl_shm_buffer* shm = wl_shm_buffer_get(buffer);
    if (shm == nullptr) {
        wl_resource_post_error(surface.Resource, WL_DISPLAY_ERROR_IMPLEMENTATION, "only wl_shm buffers are shown");
        return false;
    }
    const std::uint32_t format = wl_shm_buffer_get_format(shm);
    const bool alpha = format == WL_SHM_FORMAT_ARGB8888;
    if (!alpha && format != WL_SHM_FORMAT_XRGB8888) {
        wl_resource_post_error(surface.Resource, WL_DISPLAY_ERROR_IMPLEMENTATION, "format %u is not shown", format);
        return false;
    }
    const int width = wl_shm_buffer_get_width(shm);
    const int height = wl_shm_buffer_get_height(shm);
    const auto stride = static_cast<std::size_t>(wl_shm_buffer_get_stride(shm));
    surface.Width = width;
    surface.Height = height;
    // Stored without padding, so row y starts at pixel y * width, whatever the buffer's stride.
    surface.Pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // A client can shrink the file behind its pool while it is read. Between begin and end,
    // libwayland catches the resulting SIGBUS and posts an error to the client, so each begin
    // needs its end.
    wl_shm_buffer_begin_access(shm);
    const auto* rows = static_cast<const std::uint8_t*>(wl_shm_buffer_get_data(shm));
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = surface.Pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        // The stride counts bytes and may exceed width * 4, hence the copy by rows. With width 3
        // and stride 16, row 2 is read from byte 32 and its 12 bytes land at pixel 6.
        std::memcpy(row, rows + static_cast<std::size_t>(y) * stride, static_cast<std::size_t>(width) * 4);
        if (!alpha) {
            // The top byte of XRGB is undefined and must not be taken for transparency: 0x00123456
            // becomes 0xFF123456.
            std::for_each(row, row + width, [](std::uint32_t& pixel) { pixel |= 0xFF000000u; });
        }
    }
    wl_shm_buffer_end_access(shm);
    return true;
}

void SurfaceCommit(wl_client*, wl_resource* resource);

// Entries not filled stay null, and libwayland aborts when a request arrives for a null entry, so
// a higher version of the global needs its new requests added here first.
constexpr struct wl_surface_interface SurfaceRequests = [] {
    struct wl_surface_interface table{};
    table.destroy = DestroyResource;
    table.attach = SurfaceAttach;
    table.damage = SurfaceDamage;
    table.frame = SurfaceFrame;
    table.set_opaque_region = SurfaceRegion;
    table.set_input_region = SurfaceRegion;
    table.commit = SurfaceCommit;
    table.set_buffer_transform = SurfaceBufferTransform;
    table.set_buffer_scale = SurfaceBufferScale;
    table.damage_buffer = SurfaceDamageBuffer;
    table.offset = SurfaceOffset;
    return table;
}();

// Applies the pending state in order: scale, buffer, frame callbacks, layer. The layer part comes
// last so that the scene is told of the change once the new pixels are in place.
void SurfaceCommit(wl_client*, wl_resource* resource) {
    Surface& surface = SurfaceOf(resource);
    Scene& scene = *surface.Owner;
    surface.Scale = surface.PendingScale;
    if (surface.Attached) {
        surface.Attached = false;
        wl_resource* buffer = surface.PendingBuffer.Buffer;
        surface.PendingBuffer.Forget();
        if (buffer == nullptr) {
            surface.Pixels.clear();
            surface.Width = 0;
            surface.Height = 0;
        } else if (!TakeBuffer(surface, buffer)) {
            // The posted error ends the client, so the rest of the commit is skipped; callbacks
            // still pending are destroyed in SurfaceGone.
            return;
        } else {
            wl_buffer_send_release(buffer);
        }
    }
    scene.FrameCallbacks.insert(scene.FrameCallbacks.end(), surface.PendingFrames.begin(), surface.PendingFrames.end());
    // The scene holds these callbacks now. Left in the list, they would be destroyed by
    // SurfaceGone while the scene still points to them.
    surface.PendingFrames.clear();
    if (surface.Layer != nullptr) {
        LayerSurface& layer = *surface.Layer;
        layer.Current = layer.Pending;
        if (!layer.Configured) {
            // The first commit asks where the surface goes; it gets the size it asked for.
            layer.Configured = true;
            // The serial is raised before use, so this configure has a number of its own. A width
            // or height of 0 goes back as 0, which leaves that choice to the client.
            zwlr_layer_surface_v1_send_configure(layer.Resource, ++scene.Serial, layer.Current.Width,
                                                 layer.Current.Height);
        }
        scene.Changed();
    } else {
        // The surface is not on the screen, so no change is reported, but the scene has its
        // callbacks and a repaint is still asked for.
        scene.RepaintSoon();
    }
}

// Runs on a destroy request and also when the client disconnects. The layer lets go of the surface
// before the scene is told, so that nothing reaches it once it is deleted.
void SurfaceGone(wl_resource* resource) {
    Surface* surface = &SurfaceOf(resource);
    surface->PendingBuffer.Forget();
    for (wl_resource* callback : surface->PendingFrames) {
        wl_resource_destroy(callback);
    }
    if (surface->Layer != nullptr) {
        surface->Layer->Shown = nullptr;
        surface->Owner->Changed();
    }
    delete surface;
}

void RegionChange(wl_client*, wl_resource*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}

constexpr struct wl_region_interface RegionRequests = [] {
    struct wl_region_interface table{};
    table.destroy = DestroyResource;
    table.add = RegionChange;
    table.subtract = RegionChange;
    return table;
}();

void CompositorCreateSurface(wl_client* client, wl_resource* resource, std::uint32_t id) {
    // The surface takes the version the client bound the compositor with, at most the 4 offered by
    // AddSurfaceGlobals.
    wl_resource* made = wl_resource_create(client, &wl_surface_interface, wl_resource_get_version(resource), id);
    if (made == nullptr) {
        wl_client_post_no_memory(client);
        return;
    }
    auto* surface = new Surface;
    surface->Owner = static_cast<Scene*>(wl_resource_get_user_data(resource));
    surface->Resource = made;
    // From here the resource owns the Surface, and SurfaceGone is what deletes it.
    wl_resource_set_implementation(made, &SurfaceRequests, surface, SurfaceGone);
}

void CompositorCreateRegion(wl_client* client, wl_resource*, std::uint32_t id) {
    wl_resource* made = wl_resource_create(client, &wl_region_interface, 1, id);
    if (made == nullptr) {
        wl_client_post_no_memory(client);
        return;
    }
    wl_resource_set_implementation(made, &RegionRequests, nullptr, nullptr);
}

constexpr struct wl_compositor_interface CompositorRequests = [] {
    struct wl_compositor_interface table{};
    table.create_surface = CompositorCreateSurface;
    table.create_region = CompositorCreateRegion;
    return table;
}();

void BindCompositor(wl_client* client, void* scene, std::uint32_t version, std::uint32_t id) {
    wl_resource* resource = wl_resource_create(client, &wl_compositor_interface, static_cast<int>(version), id);
    if (resource == nullptr) {
        wl_client_post_no_memory(client);
        return;
    }
    // The scene is borrowed, not owned, so it must outlive the clients.
    wl_resource_set_implementation(resource, &CompositorRequests, scene, nullptr);
}

}  // namespace

Surface* SurfaceFromResource(wl_resource* resource) {
    return &SurfaceOf(resource);
}

void AddSurfaceGlobals(Scene& scene) {
    // The display owns the global and frees it when destroyed.
    wl_global_create(scene.Display, &wl_compositor_interface, 4, &scene, BindCompositor);
    // Buffers in every format the captures offer, beside the two every
    // compositor takes.
    for (const std::uint32_t format : scene.CaptureFormats) {
        if (format != WL_SHM_FORMAT_ARGB8888 && format != WL_SHM_FORMAT_XRGB8888) {
            wl_display_add_shm_format(scene.Display, format);
        }
    }
    wl_display_init_shm(scene.Display);
}

}  // namespace e2e::compositor
