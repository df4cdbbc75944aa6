#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "backends/mask/MaskPresenter.h"

namespace x11 {

// The inversions shown by a window of their own: above every other window,
// shaped as the mask, taking no input, so every press goes to whatever lies
// beneath. Its pixels are the screen beneath, read from the root and
// inverted. Beneath its own shape the root gives back the window's own
// pixels, so there it keeps what lay beneath when it last looked.
class OverlayWindow : public mask::MaskPresenter {
public:
    // Covers the whole root, width x height. Throws EOSError with the X error
    // when the server refuses the window.
    OverlayWindow(Display* display, int width, int height);
    OverlayWindow(const OverlayWindow&) = delete;
    OverlayWindow& operator=(const OverlayWindow&) = delete;
    ~OverlayWindow() override;

    // One read of the changed box from the root, one write into the window
    // and the new shape.
    void Present(const mask::InversionMask& mask, const mask::Box& changed) override;
    // A picture that has stood still is renewed so: Hide shows nothing, and
    // once the screen shows what lies beneath, ShowAfresh takes all it shows
    // from there. Until then ShowAfresh returns false and shows nothing; at
    // the last look it shows the pictures it had.
    void Hide();
    bool ShowAfresh(const mask::InversionMask& mask, bool lastLook);
    bool Hidden() const { return hidden_; }
    // Takes the window off the screen and frees what it holds; the caller
    // catches the X errors.
    void Free();

private:
    static int Watch(void* event, void* self);
    void SetUpSharedImage();
    void SetUpPlainImage();
    void Read(const mask::Box& box);
    // A pixel of the image Read left, in the box's coordinates.
    std::uint32_t PixelAt(int x, int y) const;
    std::uint32_t& Beneath(int x, int y) {
        return beneath_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
    }
    void Paint(const mask::InversionMask& mask, const mask::Box& box);
    void Write(const mask::Box& box);
    void SetShape(const mask::InversionMask& mask);
    // Moves the window beside the screen, or back onto it.
    void Park(bool away);
    void FreeAfterFailure();

    Display* display_;
    Window root_;
    Visual* visual_;
    int depth_;
    int width_;
    int height_;
    unsigned long invert_;
    long rootEvents_ = 0;
    bool watching_ = false;
    Pixmap picture_ = None;
    Window window_ = None;
    GC gc_ = nullptr;
    XImage* image_ = nullptr;
    XShmSegmentInfo shared_{};
    bool hidden_ = false;
    bool parked_ = true;
    // What the window shows, the pixels it has seen, and what lay beneath each.
    mask::InversionMask shown_;
    mask::InversionMask known_;
    std::unique_ptr<std::uint32_t[]> beneath_;
    std::vector<XRectangle> shape_;
};

}  // namespace x11
