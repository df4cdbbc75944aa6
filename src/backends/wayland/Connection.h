// A connection of the program's own to the Wayland compositor that
// WAYLAND_DISPLAY names, beside the X connection its window lives on, with
// the globals the overlay needs and the outputs the compositor shows.
#pragma once

#include <wayland-client.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backends/wayland/Proxies.h"
#include "platform/SysUtils.h"

namespace wayland {

// Where WAYLAND_DISPLAY leads to no compositor.
class NoCompositor : public platform::Exception {
public:
    using platform::Exception::Exception;
};

// One wl_output, as the compositor describes it.
struct Output {
    OwnedOutput Proxy;
    std::string Name;  // the connector, e.g. "HDMI-A-1"; empty before wl_output 4
    int X = 0;         // its place in the compositor's space
    int Y = 0;
    int Scale = 1;     // the output's pixels along each side of a logical pixel
    std::int32_t Transform = WL_OUTPUT_TRANSFORM_NORMAL;  // how its pixels are turned onto the screen
};

class Connection {
public:
    // Throws NoCompositor when no compositor answers.
    Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    wl_display* Display() const { return display_.get(); }
    // The globals; null where the compositor offers none.
    wl_compositor* Compositor() const { return compositor_.get(); }
    wl_shm* Shm() const { return shm_.get(); }
    zwlr_layer_shell_v1* LayerShell() const { return layerShell_.get(); }
    zwlr_screencopy_manager_v1* ScreenCopy() const { return screenCopy_.get(); }
    ext_output_image_capture_source_manager_v1* OutputCaptureSources() const { return outputSources_.get(); }
    ext_image_copy_capture_manager_v1* ImageCopyCapture() const { return imageCopy_.get(); }
    const std::vector<std::unique_ptr<Output>>& Outputs() const { return outputs_; }
    // The name of every global the compositor offers.
    const std::vector<std::string>& Offered() const { return offered_; }

    // Waits until the compositor has answered every request sent so far, or
    // throws platform::Exception when it does not within the time or the
    // connection fails. For setting up only: the program waits meanwhile.
    void RoundTrip(std::chrono::milliseconds timeout);

    // For the event loop: the socket to watch, a read and dispatch of what
    // arrived that never blocks, and a flush of what is queued, false while
    // the socket takes no more. Both throw platform::Exception once the
    // connection has failed.
    int Fd() const { return wl_display_get_fd(display_.get()); }
    void DispatchArrived();
    bool Flush();

    // Throws platform::Exception when the connection has failed.
    void CheckAlive() const;

private:
    static void RegistryGlobal(void* self, wl_registry* registry, std::uint32_t name, const char* interface,
                               std::uint32_t version);
    static void RegistryGlobalRemove(void* self, wl_registry* registry, std::uint32_t name);

    // Declared in the order they are made: they go in the reverse one, the
    // connection last.
    OwnedDisplay display_;
    OwnedRegistry registry_;
    OwnedCompositor compositor_;
    OwnedShm shm_;
    OwnedLayerShell layerShell_;
    OwnedScreencopyManager screenCopy_;
    OwnedOutputSourceManager outputSources_;
    OwnedImageCopyManager imageCopy_;
    std::vector<std::unique_ptr<Output>> outputs_;
    std::vector<std::string> offered_;
};

}  // namespace wayland
