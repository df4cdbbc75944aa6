#pragma once

#include <memory>
#include <string>

#include "backends/mask/InversionMask.h"
#include "backends/wayland/LayerPresenter.h"
#include "backends/x11/launch/PrimaryMonitor.h"

namespace x11 {

// The disc for the program on a rootless Xwayland: the Wayland overlay of the
// output that shows the monitor, its connection watched by FLTK's event loop
// beside the X connection.
class WaylandOverlay {
public:
    // Throws EOSError: CannotShowError where no compositor can be reached,
    // CompositorCannotShowError where it cannot show the overlay.
    explicit WaylandOverlay(const MonitorArea& monitor);
    WaylandOverlay(const WaylandOverlay&) = delete;
    WaylandOverlay& operator=(const WaylandOverlay&) = delete;
    ~WaylandOverlay();

    bool Shows(const MonitorArea& monitor) const;
    // Throws EOSError(CompositorCannotShowError) once the compositor has
    // failed or taken the surface away.
    void Present(const mask::InversionMask& mask, const mask::Box& changed);
    void Renew() { presenter_->Renew(); }

private:
    static void Readable(int fd, void* self);
    static void Writable(int fd, void* self);

    MonitorArea monitor_;
    std::unique_ptr<wayland::LayerPresenter> presenter_;
};

// CannotShowText and why the compositor cannot show the overlay, for the
// last CompositorCannotShowError.
std::string CompositorCannotShowText();

}  // namespace x11
