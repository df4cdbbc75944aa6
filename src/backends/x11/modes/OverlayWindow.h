#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

#include "backends/mask/Shower.h"
#include "backends/x11/modes/DiscWindows.h"
#include "backends/x11/modes/OverlayPlacement.h"
#include "backends/x11/window/RootEvents.h"

namespace x11 {

// The overlay on X: windows of the program's own above every other window,
// one for each group of shown pixels, about the size of its box, showing
// only those pixels and taking no input, so every press goes to whatever
// lies beneath. What the server and the compositor hold and redraw follows
// the discs, not the screen.
class OverlayWindow : public mask::Shower {
public:
    // For a root of width x height. Throws EOSError with the X error when
    // the server refuses a window. failed hears, from the loop, that a
    // window another client destroyed cannot be made again.
    OverlayWindow(Display* display, int width, int height, OverlayPlacement placement, mask::ShowerFailed failed);
    OverlayWindow(const OverlayWindow&) = delete;
    OverlayWindow& operator=(const OverlayWindow&) = delete;
    ~OverlayWindow() override;

    mask::OverlayPicture Picture() const override;
    // Where alpha gives the form, clear where the disc is not; else the screen beneath,
    // which some compositors paint wherever they repaint a shaped window.
    mask::OverlayPicture::Elsewhere Elsewhere() const override {
        return windows_.FormInAlpha() ? mask::OverlayPicture::Elsewhere::Clear
                                      : mask::OverlayPicture::Elsewhere::Beneath;
    }
    // The windows of the groups within box drawn, moved and shaped anew.
    void Show(const mask::OverlayPicture& picture, const mask::Box& box) override;
    void Hide() override;

private:
    void Watch(const XEvent& event);
    void ShowWindows(const mask::Box& changed);

    Display* display_;
    Window root_;
    int width_;
    int height_;
    std::uint32_t invert_;
    mask::ShowerFailed failed_;
    DiscWindows windows_;
    const mask::OverlayPicture* picture_ = nullptr;
    bool hidden_ = true;
    bool failedOnce_ = false;
    std::vector<DiscWindows::Run> runs_;
    RootEvents::Subscription events_;
};

}  // namespace x11
