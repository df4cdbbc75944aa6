#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

#include "backends/mask/Shower.h"
#include "backends/x11/connection/XObjects.h"

namespace x11 {

// The overlay on X: a window of its own above every other window, shaped as
// the picture's shown pixels, taking no input, so every press goes to
// whatever lies beneath. Outside its shape it holds the screen beneath too.
class OverlayWindow : public mask::Shower {
public:
    // Covers the whole root, width x height. Throws EOSError with the X error
    // when the server refuses the window.
    OverlayWindow(Display* display, int width, int height);
    OverlayWindow(const OverlayWindow&) = delete;
    OverlayWindow& operator=(const OverlayWindow&) = delete;
    ~OverlayWindow() override;

    mask::OverlayPicture Picture() const override;
    mask::OverlayPicture::Elsewhere Elsewhere() const override { return mask::OverlayPicture::Elsewhere::Beneath; }
    // One write into the window's picture and the new shape.
    void Show(const mask::OverlayPicture& picture, const mask::Box& box) override;
    void Hide() override;

private:
    static int Watch(void* event, void* self);
    Window WindowId() const { return window_.get().Value; }
    void SetUpImage();
    void RestoreRootEvents();
    void Write(const mask::Box& box);
    void SetShape(const mask::OverlayPicture& picture);
    // Moves the window beside the screen, or back onto it.
    void Park(bool away);

    Display* display_;
    Window root_;
    Visual* visual_;
    int depth_;
    int width_;
    int height_;
    std::uint32_t invert_;
    long rootEvents_ = 0;
    OwnedPixmap picture_;
    OwnedWindow window_;
    OwnedGc gc_;
    SharedSegment shared_;
    OwnedImage image_;
    bool parked_ = true;
    std::vector<std::uint32_t> words_;  // the picture's words, where the image holds other pixels
    std::vector<XRectangle> shape_;
};

}  // namespace x11
