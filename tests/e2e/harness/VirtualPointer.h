#pragma once

#include <wayland-client.h>

#include "harness/Geometry.h"
#include "harness/HeadlessCompositor.h"
#include "kde-fake-input-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace e2e {

// A mouse that the compositor sees as a device plugged into its seat, so its
// presses go where the compositor sends a real mouse's: to the surface under
// the pointer that takes input: a wlr virtual pointer, or under KWin its fake
// input.
class VirtualPointer {
public:
    explicit VirtualPointer(const HeadlessCompositor& compositor);
    VirtualPointer(const VirtualPointer&) = delete;
    VirtualPointer& operator=(const VirtualPointer&) = delete;
    ~VirtualPointer();

    // Moves to a point of the output's logical pixels.
    void MoveTo(Point at);
    // Presses and releases the left button where the pointer is.
    void Click();

private:
    ScreenSize output_;
    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    zwlr_virtual_pointer_manager_v1* manager_ = nullptr;
    zwlr_virtual_pointer_v1* pointer_ = nullptr;
    org_kde_kwin_fake_input* fakeInput_ = nullptr;
};

}  // namespace e2e
