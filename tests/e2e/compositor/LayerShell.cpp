// wlr layer shell: a layer surface is placed from the output's top left
// corner by its margins, and sized as its buffer is.
#include "compositor/Scene.h"
#include "wlr-layer-shell-unstable-v1-server-protocol.h"

namespace e2e::compositor {
namespace {

LayerSurface& LayerOf(wl_resource* resource) {
    return *static_cast<LayerSurface*>(wl_resource_get_user_data(resource));
}

void DestroyResource(wl_client*, wl_resource* resource) {
    wl_resource_destroy(resource);
}

// Like the other setters, this writes to Pending alone. Composite reads Current, so nothing moves
// on the screen by this call. Nor does it draw by this size: it takes the extent from the
// surface's picture.
void LayerSetSize(wl_client*, wl_resource* resource, std::uint32_t width, std::uint32_t height) {
    LayerOf(resource).Pending.Width = width;
    LayerOf(resource).Pending.Height = height;
}

void LayerSetAnchor(wl_client*, wl_resource* resource, std::uint32_t anchor) {
    LayerOf(resource).Pending.Anchor = anchor;
}

void LayerSetExclusiveZone(wl_client*, wl_resource*, std::int32_t) {
    // No other surface is placed around this one.
}

// Right and bottom are dropped, as Composite places a surface by its left and top margins only.
void LayerSetMargin(wl_client*, wl_resource* resource, std::int32_t top, std::int32_t, std::int32_t,
                    std::int32_t left) {
    LayerOf(resource).Pending.MarginTop = top;
    LayerOf(resource).Pending.MarginLeft = left;
}

void LayerSetKeyboardInteractivity(wl_client*, wl_resource*, std::uint32_t) {
    // Nothing here has a keyboard.
}

void LayerGetPopup(wl_client*, wl_resource* resource, wl_resource*) {
    wl_resource_post_error(resource, WL_DISPLAY_ERROR_IMPLEMENTATION, "no popups here");
}

// Any serial is accepted and none is remembered.
void LayerAckConfigure(wl_client*, wl_resource*, std::uint32_t) {}

void LayerSetLayer(wl_client*, wl_resource* resource, std::uint32_t layer) {
    LayerOf(resource).Pending.Layer = layer;
}

constexpr struct zwlr_layer_surface_v1_interface LayerRequests = [] {
    struct zwlr_layer_surface_v1_interface table{};
    table.set_size = LayerSetSize;
    table.set_anchor = LayerSetAnchor;
    table.set_exclusive_zone = LayerSetExclusiveZone;
    table.set_margin = LayerSetMargin;
    table.set_keyboard_interactivity = LayerSetKeyboardInteractivity;
    table.get_popup = LayerGetPopup;
    table.ack_configure = LayerAckConfigure;
    table.destroy = DestroyResource;
    table.set_layer = LayerSetLayer;
    return table;
}();

// Unhooks the layer surface from both places that name it, the surface and the scene's list,
// before freeing it. Changed only counts the change and arms the timer, so the next picture is
// made after the delete, without this layer.
void LayerGone(wl_resource* resource) {
    auto* layer = &LayerOf(resource);
    Scene& scene = *layer->Owner;
    // Shown is null if the surface went first. Otherwise clearing its Layer lets the surface be
    // given a new layer surface later.
    if (layer->Shown != nullptr) {
        layer->Shown->Layer = nullptr;
    }
    scene.Layers.remove(layer);
    scene.Changed();
    delete layer;
}

void ShellGetLayerSurface(wl_client* client, wl_resource* resource, std::uint32_t id, wl_resource* surface,
                          wl_resource*, std::uint32_t layer, const char*) {
    auto& scene = *static_cast<Scene*>(wl_resource_get_user_data(resource));
    Surface* shown = SurfaceFromResource(surface);
    // One layer surface for each surface at a time, because the surface has a single Layer pointer
    // back.
    if (shown->Layer != nullptr) {
        wl_resource_post_error(resource, ZWLR_LAYER_SHELL_V1_ERROR_ROLE, "the surface has a role already");
        return;
    }
    // Takes over the version the client bound the shell with.
    wl_resource* made = wl_resource_create(client, &zwlr_layer_surface_v1_interface, wl_resource_get_version(resource), id);
    if (made == nullptr) {
        wl_client_post_no_memory(client);
        return;
    }
    auto* layerSurface = new LayerSurface;
    layerSurface->Owner = &scene;
    layerSurface->Resource = made;
    layerSurface->Shown = shown;
    // The layer asked for starts out as pending state, just as if set_layer had been called.
    layerSurface->Pending.Layer = layer;
    shown->Layer = layerSurface;
    // Added at the end, which puts it above the earlier surfaces of its layer when Composite
    // draws.
    scene.Layers.push_back(layerSurface);
    wl_resource_set_implementation(made, &LayerRequests, layerSurface, LayerGone);
}

constexpr struct zwlr_layer_shell_v1_interface ShellRequests = [] {
    struct zwlr_layer_shell_v1_interface table{};
    table.get_layer_surface = ShellGetLayerSurface;
    table.destroy = DestroyResource;
    return table;
}();

void BindShell(wl_client* client, void* scene, std::uint32_t version, std::uint32_t id) {
    wl_resource* resource = wl_resource_create(client, &zwlr_layer_shell_v1_interface, static_cast<int>(version), id);
    if (resource == nullptr) {
        wl_client_post_no_memory(client);
        return;
    }
    // No destroy function, since the scene belongs to no single binding.
    wl_resource_set_implementation(resource, &ShellRequests, scene, nullptr);
}

}  // namespace

void AddLayerShellGlobal(Scene& scene) {
    // LayerRequests must have a handler for each request up to the version offered here, so
    // raising the 4 means filling in what later versions add.
    wl_global_create(scene.Display, &zwlr_layer_shell_v1_interface, 4, &scene, BindShell);
}

}  // namespace e2e::compositor
