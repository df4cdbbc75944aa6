// A Wayland-native window for the end-to-end tests under GNOME: an xdg-shell
// toplevel, maximized, that draws the same colourful pattern anew at every
// frame the compositor offers, as a busy window repaints. It writes "shown"
// to stderr once its first picture is committed, then runs until killed.
#include <sys/mman.h>
#include <unistd.h>

#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "xdg-shell-client-protocol.h"

namespace {

// State shared by the callbacks. main holds the one instance and hands out its address as listener
// data, so it must stay where it is while events are dispatched. Width and Height are 0 until the
// compositor sends a size, and nothing is drawn before that.
struct PatternWindow {
    wl_display* Display = nullptr;
    wl_compositor* Compositor = nullptr;
    wl_shm* Shm = nullptr;
    xdg_wm_base* WmBase = nullptr;
    wl_surface* Surface = nullptr;
    xdg_surface* ShellSurface = nullptr;
    xdg_toplevel* Toplevel = nullptr;
    int Width = 0;
    int Height = 0;
    // Null until the first Draw, which takes a null first entry as the sign to make both.
    wl_buffer* Buffers[2] = {nullptr, nullptr};
    // Set when the buffer of the same index is attached, cleared by that buffer's release event.
    bool Busy[2] = {false, false};
    // Set at the first configure that finds a usable size; from then on the size is frozen.
    bool Configured = false;
    bool Shown = false;
    bool Closed = false;
};

// Neither a plain colour nor its own inversion anywhere near: on it only an
// exclusive-or mix gives old ^ 0xFFFFFF.
std::uint32_t PatternPixel(int x, int y) {
    // Each channel wraps at 256. For x = 10, y = 20: r = 70, g = 60 and b = (10 ^ 20) * 7 = 30 * 7
    // = 210, which gives 0xFF463CD2.
    const auto r = static_cast<std::uint32_t>((x * 5 + y) & 0xFF);
    const auto g = static_cast<std::uint32_t>((y * 3) & 0xFF);
    const auto b = static_cast<std::uint32_t>(((x ^ y) * 7) & 0xFF);
    return 0xFF000000u | r << 16 | g << 8 | b;
}

// Declared ahead because FrameDone calls Draw, and Draw in turn registers FrameDone.
void Draw(PatternWindow& window);

// A frame callback fires once, so the spent one is destroyed here and Draw asks for the next. That
// is what keeps the repainting going.
void FrameDone(void* data, wl_callback* callback, std::uint32_t) {
    wl_callback_destroy(callback);
    Draw(*static_cast<PatternWindow*>(data));
}
constexpr wl_callback_listener FrameListener = [] {
    wl_callback_listener table{};
    table.done = FrameDone;
    return table;
}();

// data is the buffer's own entry in Busy, not the window as in the other listeners.
void BufferRelease(void* data, wl_buffer*) {
    *static_cast<bool*>(data) = false;
}
constexpr wl_buffer_listener BufferListener = [] {
    wl_buffer_listener table{};
    table.release = BufferRelease;
    return table;
}();

// Two buffers of the pattern, drawn once: each frame commits the one the
// compositor does not hold, with the whole surface damaged.
void MakeBuffers(PatternWindow& window) {
    // Four bytes a pixel, rows without padding. At 800x600 the stride is 3200 and one buffer takes
    // 1920000 bytes; the file holds two, the second starting at byte 1920000, which is pixel
    // 480000.
    const int stride = window.Width * 4;
    const std::size_t size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(window.Height);
    // An anonymous file, because the compositor gets at the pixels through a descriptor.
    const int fd = memfd_create("pattern", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(2 * size)) != 0) {
        throw std::runtime_error("no shared memory for the pattern");
    }
    void* mapped = mmap(nullptr, 2 * size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mapped == MAP_FAILED) {
        throw std::runtime_error("cannot map the pattern");
    }
    auto* pixels = static_cast<std::uint32_t*>(mapped);
    const std::size_t count = size / 4;
    for (int y = 0; y < window.Height; ++y) {
        for (int x = 0; x < window.Width; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(window.Width) +
                                   static_cast<std::size_t>(x);
            pixels[at] = pixels[count + at] = PatternPixel(x, y);
        }
    }
    // Only this process's view goes; the pixels stay in the file, which nothing here writes to
    // again.
    munmap(mapped, 2 * size);
    wl_shm_pool* pool = wl_shm_create_pool(window.Shm, fd, static_cast<std::int32_t>(2 * size));
    for (int i = 0; i < 2; ++i) {
        window.Buffers[i] = wl_shm_pool_create_buffer(pool, static_cast<std::int32_t>(i * size), window.Width,
                                                      window.Height, stride, WL_SHM_FORMAT_XRGB8888);
        wl_buffer_add_listener(window.Buffers[i], &BufferListener, &window.Busy[i]);
    }
    // The buffers keep the pool's memory alive, and libwayland duplicated the descriptor when the
    // pool was requested, so neither handle is needed any longer.
    wl_shm_pool_destroy(pool);
    close(fd);
}

void Draw(PatternWindow& window) {
    if (window.Buffers[0] == nullptr) {
        MakeBuffers(window);
    }
    // The first buffer the compositor does not hold, or -1 when it holds both. In that case the
    // commit below attaches nothing and the last picture stays up.
    const int free = !window.Busy[0] ? 0 : !window.Busy[1] ? 1 : -1;
    if (free >= 0) {
        window.Busy[free] = true;
        wl_surface_attach(window.Surface, window.Buffers[free], 0, 0);
        wl_surface_damage_buffer(window.Surface, 0, 0, window.Width, window.Height);
    }
    // Requested before the commit, which is what puts the request into effect, and also when no
    // buffer was free: without it no further FrameDone would come and the drawing would stop.
    wl_callback_add_listener(wl_surface_frame(window.Surface), &FrameListener, &window);
    wl_surface_commit(window.Surface);
    if (!window.Shown) {
        window.Shown = true;
        std::fputs("shown\n", stderr);
    }
}

// A compositor may take a client that leaves its pings unanswered for hung.
void WmBasePing(void*, xdg_wm_base* base, std::uint32_t serial) {
    xdg_wm_base_pong(base, serial);
}
constexpr xdg_wm_base_listener WmBaseListener = [] {
    xdg_wm_base_listener table{};
    table.ping = WmBasePing;
    return table;
}();

// Ends a configure sequence: the toplevel's event with the size comes first, so Width is already
// up to date here. The acknowledgement has to precede the commit that Draw makes. If no size has
// come yet, nothing is drawn and a later configure gets its chance.
void ShellSurfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial) {
    auto& window = *static_cast<PatternWindow*>(data);
    xdg_surface_ack_configure(surface, serial);
    if (!window.Configured && window.Width > 0) {
        window.Configured = true;
        Draw(window);
    }
}
constexpr xdg_surface_listener ShellSurfaceListener = [] {
    xdg_surface_listener table{};
    table.configure = ShellSurfaceConfigure;
    return table;
}();

// A zero width or height means that the compositor leaves the size to the client; such an event
// changes nothing.
void ToplevelConfigure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array*) {
    auto& window = *static_cast<PatternWindow*>(data);
    // Sizes only once: the pattern keeps the size it was first given.
    if (!window.Configured && width > 0 && height > 0) {
        window.Width = width;
        window.Height = height;
    }
}
void ToplevelClose(void* data, xdg_toplevel*) {
    static_cast<PatternWindow*>(data)->Closed = true;
}
// Events that later protocol versions add to a toplevel would have null handlers here, on which
// libwayland aborts. Binding xdg_wm_base at version 1 keeps them from being sent, so raising that
// version means adding handlers.
constexpr xdg_toplevel_listener ToplevelListener = [] {
    xdg_toplevel_listener table{};
    table.configure = ToplevelConfigure;
    table.close = ToplevelClose;
    return table;
}();

void RegistryGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
    auto& window = *static_cast<PatternWindow*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        // Version 4 is the first whose surfaces have wl_surface_damage_buffer, which Draw uses.
        window.Compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        window.Shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        window.WmBase = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
    }
}
// Empty but needed, since an event without a handler would abort the program.
void RegistryGlobalRemove(void*, wl_registry*, std::uint32_t) {}
constexpr wl_registry_listener RegistryListener = [] {
    wl_registry_listener table{};
    table.global = RegistryGlobal;
    table.global_remove = RegistryGlobalRemove;
    return table;
}();

}  // namespace

int main() {
    PatternWindow window;
    window.Display = wl_display_connect(nullptr);
    if (window.Display == nullptr) {
        std::fprintf(stderr, "pattern window: no Wayland display\n");
        return 1;
    }
    wl_registry_add_listener(wl_display_get_registry(window.Display), &RegistryListener, &window);
    // When this returns, the globals announced at the start have been through RegistryGlobal, so a
    // pointer still null means the compositor does not offer that interface.
    wl_display_roundtrip(window.Display);
    if (window.Compositor == nullptr || window.Shm == nullptr || window.WmBase == nullptr) {
        std::fprintf(stderr, "pattern window: the compositor lacks wl_compositor, wl_shm or xdg_wm_base\n");
        return 1;
    }
    xdg_wm_base_add_listener(window.WmBase, &WmBaseListener, &window);
    window.Surface = wl_compositor_create_surface(window.Compositor);
    window.ShellSurface = xdg_wm_base_get_xdg_surface(window.WmBase, window.Surface);
    xdg_surface_add_listener(window.ShellSurface, &ShellSurfaceListener, &window);
    window.Toplevel = xdg_surface_get_toplevel(window.ShellSurface);
    xdg_toplevel_add_listener(window.Toplevel, &ToplevelListener, &window);
    xdg_toplevel_set_title(window.Toplevel, "pattern");
    xdg_toplevel_set_maximized(window.Toplevel);
    // Commits without a buffer on purpose: xdg-shell sends the first configure only after such a
    // commit, and attaching a buffer earlier is a protocol error.
    wl_surface_commit(window.Surface);
    try {
        // From here on all drawing happens in callbacks run by the dispatch. A lost connection
        // ends the loop just as a close request does, with exit status 0.
        while (!window.Closed && wl_display_dispatch(window.Display) >= 0) {
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pattern window: %s\n", error.what());
        return 1;
    }
    return 0;
}
