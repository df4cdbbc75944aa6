/*
 * Covers a Wayland output with a surface on which adjoining pixels have different colours. The
 * constructor does all the work in stages: it binds the compositor's globals, learns the output's
 * scale, has a layer surface sized, then fills a shared memory buffer and attaches it. Round trips
 * separate the stages, because each builds on what listeners stored during the one before. The
 * destructor takes it all down, with the connection last.
 */
#include "harness/FinePattern.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace e2e {
namespace {

// Keeps the first global of the wanted interface and ignores later ones, so with two outputs the
// pattern goes to the one announced first. The proxy stays null when the interface is not offered,
// which the constructor checks.
template <typename Proxy>
void Bind(wl_registry* registry, std::uint32_t name, const char* interface, const wl_interface& wanted,
          std::uint32_t version, Proxy*& proxy) {
    if (proxy == nullptr && std::strcmp(interface, wanted.name) == 0) {
        proxy = static_cast<Proxy*>(wl_registry_bind(registry, name, &wanted, version));
    }
}

// Blocks until the compositor has handled the requests sent so far, and runs the listeners for the
// events that arrive meanwhile.
void RoundTrip(wl_display* display) {
    if (wl_display_roundtrip(display) < 0) {
        throw std::runtime_error("the fine pattern's connection to the compositor failed");
    }
}

// Neighbours differ in every channel.
std::uint32_t Colour(int x, int y) {
    // Unsigned arithmetic wraps by definition, and the shift keeps the upper 24 bits as the
    // colour. Pixel 0, 0 gives 0xFF000000 and its right neighbour 0xFF360D5A.
    const auto mixed = (static_cast<std::uint32_t>(x) * 7919u + static_cast<std::uint32_t>(y) * 104729u) * 2654435761u;
    return 0xFF000000u | (mixed >> 8);
}

}  // namespace

FinePattern::FinePattern(const HeadlessCompositor& compositor) {
    display_ = wl_display_connect(compositor.WaylandSocket().c_str());
    if (display_ == nullptr) {
        throw std::runtime_error("cannot connect to the compositor at " + compositor.WaylandSocket());
    }
    // Static because libwayland keeps the pointer to the listener, not a copy.
    static constexpr wl_registry_listener registryEvents = [] {
        wl_registry_listener table{};
        table.global = [](void* self, wl_registry* registry, std::uint32_t name, const char* interface,
                          std::uint32_t) {
            auto& pattern = *static_cast<FinePattern*>(self);
            Bind(registry, name, interface, wl_compositor_interface, 4, pattern.compositor_);
            Bind(registry, name, interface, wl_shm_interface, 1, pattern.shm_);
            Bind(registry, name, interface, zwlr_layer_shell_v1_interface, 1, pattern.layerShell_);
            Bind(registry, name, interface, wl_output_interface, 2, pattern.output_);
        };
        // Events of no interest still get an empty handler, since libwayland aborts when an event
        // meets a null one.
        table.global_remove = [](void*, wl_registry*, std::uint32_t) {};
        return table;
    }();
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &registryEvents, this);
    RoundTrip(display_);
    if (compositor_ == nullptr || shm_ == nullptr || layerShell_ == nullptr || output_ == nullptr) {
        throw std::runtime_error("the compositor lacks what the fine pattern needs");
    }
    static constexpr wl_output_listener outputEvents = [] {
        wl_output_listener table{};
        table.geometry = [](void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                            const char*, const char*, std::int32_t) {};
        table.mode = [](void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {};
        table.done = [](void*, wl_output*) {};
        table.scale = [](void* self, wl_output*, std::int32_t factor) {
            static_cast<FinePattern*>(self)->scale_ = factor;
        };
        table.name = [](void*, wl_output*, const char*) {};
        table.description = [](void*, wl_output*, const char*) {};
        return table;
    }();
    wl_output_add_listener(output_, &outputEvents, this);
    // Brings in the scale, which the buffer's size depends on.
    RoundTrip(display_);

    surface_ = wl_compositor_create_surface(compositor_);
    layerSurface_ = zwlr_layer_shell_v1_get_layer_surface(layerShell_, surface_, output_,
                                                          ZWLR_LAYER_SHELL_V1_LAYER_TOP, "fine-pattern");
    static constexpr zwlr_layer_surface_v1_listener layerEvents = [] {
        zwlr_layer_surface_v1_listener table{};
        table.configure = [](void* self, zwlr_layer_surface_v1* surface, std::uint32_t serial, std::uint32_t width,
                             std::uint32_t height) {
            auto& pattern = *static_cast<FinePattern*>(self);
            // The configure has to be acknowledged before a buffer is committed to the surface.
            zwlr_layer_surface_v1_ack_configure(surface, serial);
            pattern.width_ = static_cast<int>(width);
            pattern.height_ = static_cast<int>(height);
            pattern.configured_ = true;
        };
        table.closed = [](void*, zwlr_layer_surface_v1*) {};
        return table;
    }();
    zwlr_layer_surface_v1_add_listener(layerSurface_, &layerEvents, this);
    // No size is requested, which the protocol allows only when opposite edges are anchored; the
    // compositor then chooses it and reports it in configure.
    zwlr_layer_surface_v1_set_anchor(layerSurface_,
                                     ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                         ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    // With -1 the surface is not moved aside for panels that reserve space, so it reaches the
    // output's edges.
    zwlr_layer_surface_v1_set_exclusive_zone(layerSurface_, -1);
    // This commit must carry no buffer: it asks for the first configure, and attaching earlier is
    // a protocol error.
    wl_surface_commit(surface_);
    RoundTrip(display_);
    if (!configured_ || width_ <= 0 || height_ <= 0) {
        throw std::runtime_error("the compositor did not place the fine pattern");
    }

    // Configure gives surface units, the buffer needs pixels: 1920 x 1080 at scale 2 becomes 3840
    // x 2160, or 33177600 bytes.
    const int width = width_ * scale_;
    const int height = height_ * scale_;
    size_ = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    const int memory = memfd_create("fine-pattern", MFD_CLOEXEC);
    // A new memfd is empty, so it gets its length before it is mapped. The checks run left to
    // right, and a failure skips the steps after it.
    if (memory < 0 || ftruncate(memory, static_cast<off_t>(size_)) != 0 ||
        (pixels_ = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, memory, 0)) == MAP_FAILED) {
        pixels_ = nullptr;
        if (memory >= 0) {
            close(memory);
        }
        throw std::runtime_error("no memory for the fine pattern");
    }
    auto* pixels = static_cast<std::uint32_t*>(pixels_);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                Colour(x, y);
        }
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm_, memory, static_cast<std::int32_t>(size_));
    buffer_ = wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive in the compositor, and the local mapping outlives
    // its descriptor, so both handles can go now.
    wl_shm_pool_destroy(pool);
    close(memory);
    wl_surface_set_buffer_scale(surface_, scale_);
    wl_surface_attach(surface_, buffer_, 0, 0);
    // Damage is counted in surface units, hence the sizes without the scale.
    wl_surface_damage(surface_, 0, 0, width_, height_);
    wl_surface_commit(surface_);
    // Afterwards the compositor has processed the commit, which does not yet mean that a frame
    // with the pattern was shown.
    RoundTrip(display_);
}

FinePattern::~FinePattern() {
    // The layer surface goes before the surface it gives a role to, as the protocol demands.
    if (layerSurface_ != nullptr) {
        zwlr_layer_surface_v1_destroy(layerSurface_);
    }
    if (surface_ != nullptr) {
        wl_surface_destroy(surface_);
    }
    if (buffer_ != nullptr) {
        wl_buffer_destroy(buffer_);
    }
    if (pixels_ != nullptr) {
        munmap(pixels_, size_);
    }
    // This frees the client's side only and sends no request; version 1 of the layer shell has no
    // destroy request to send.
    for (wl_proxy* proxy : {reinterpret_cast<wl_proxy*>(output_), reinterpret_cast<wl_proxy*>(layerShell_),
                            reinterpret_cast<wl_proxy*>(shm_), reinterpret_cast<wl_proxy*>(compositor_),
                            reinterpret_cast<wl_proxy*>(registry_)}) {
        if (proxy != nullptr) {
            wl_proxy_destroy(proxy);
        }
    }
    // Comes last, because the proxies above belong to this connection.
    wl_display_disconnect(display_);
}

}  // namespace e2e
