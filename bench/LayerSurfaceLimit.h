// KWin's limit for the way the program shows the disc there: a 60x60 layer
// surface of the benchmark's own on the overlay layer, moved every 50 ms as
// the disc moves, each tick's pixels those of one capture of its new box
// (CaptureArea, by the program's own KWin reader), inverted. Nothing else: no
// toolkit, no window, no mask; what KWin spends on it is the least the
// approach costs KWin.
#pragma once

#include <wayland-client.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "PollLoop.h"
#include "backends/kwin/ScreenShotReader.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"

class LayerSurfaceLimit {
public:
    // Connects to the compositor at the socket and puts the surface on the
    // overlay layer, showing nothing yet, and the reader on the session bus.
    // Throws std::runtime_error where it cannot.
    LayerSurfaceLimit(PollLoop& loop, const std::string& waylandSocket, int screenWidth, int screenHeight);
    LayerSurfaceLimit(const LayerSurfaceLimit&) = delete;
    LayerSurfaceLimit& operator=(const LayerSurfaceLimit&) = delete;
    ~LayerSurfaceLimit();

    // Moves the surface once a tick for the duration; returns how many
    // captures arrived and were shown. Throws std::runtime_error where the
    // reader fails.
    int Run(std::chrono::milliseconds duration);

private:
    struct Buffer {
        wl_buffer* Proxy = nullptr;
        std::uint32_t* Pixels = nullptr;
        bool Busy = false;
    };

    static void RegistryGlobal(void* self, wl_registry* registry, std::uint32_t name, const char* interface,
                               std::uint32_t version);
    static void RegistryGlobalRemove(void*, wl_registry*, std::uint32_t) {}
    static void Configure(void* self, zwlr_layer_surface_v1* surface, std::uint32_t serial, std::uint32_t width,
                          std::uint32_t height);
    static void Closed(void*, zwlr_layer_surface_v1*) {}
    static void Released(void* buffer, wl_buffer*);

    // Asks for the disc's box where no capture is under way.
    void Ask();
    void Arrived(const overlay::Read& read);
    void Show(const overlay::Read& read);
    // Reads and handles what the compositor sent, sends what is queued.
    void Dispatch();
    mask::Box DiscBox() const;

    PollLoop& loop_;
    int screenWidth_;
    int screenHeight_;
    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    zwlr_layer_shell_v1* layerShell_ = nullptr;
    wl_surface* surface_ = nullptr;
    zwlr_layer_surface_v1* layerSurface_ = nullptr;
    void* memory_ = nullptr;
    Buffer buffers_[2];
    bool configured_ = false;
    // The disc's centre and step, fixed: the limit measures cost, not
    // randomness. The program's step along an axis is 11 pixels on average,
    // and KWin repaints more of the screen for a faster disc.
    int x_;
    int y_;
    int stepX_ = 12;
    int stepY_ = 10;
    bool underWay_ = false;
    bool owed_ = false;
    int shown_ = 0;
    std::optional<std::string> failure_;
    std::unique_ptr<loop::Watch> connectionWatch_;
    std::unique_ptr<kwin::ScreenShotReader> reader_;
};
