#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "backends/mask/MaskPresenter.h"
#include "backends/x11/DiscWindows.h"

namespace x11 {

// The inversions shown by windows of their own (one for each disc, the size
// of its box), above every other window, shaped as the mask, taking no
// input, so every press goes to whatever lies beneath. Their pixels are the
// screen beneath, read from the root and inverted. Beneath its own shape the
// root gives back the overlay's own pixels, so there it keeps what lay
// beneath when it last looked.
class OverlayWindow : public mask::MaskPresenter {
public:
    // For a root of width x height. Throws EOSError with the X error when the
    // server refuses a window.
    OverlayWindow(Display* display, int width, int height);
    OverlayWindow(const OverlayWindow&) = delete;
    OverlayWindow& operator=(const OverlayWindow&) = delete;
    ~OverlayWindow() override;

    // One read of the changed box from the root, and the windows of the
    // discs there drawn, moved and shaped anew.
    void Present(const mask::InversionMask& mask, const mask::Box& changed) override;
    // A picture that has stood still is renewed so: Hide shows nothing, and
    // once the screen shows what lies beneath, ShowAfresh takes all it shows
    // from there. Until then ShowAfresh returns false and shows nothing; at
    // the last look it shows the pictures it had.
    void Hide();
    bool ShowAfresh(const mask::InversionMask& mask, bool lastLook);
    bool Hidden() const { return hidden_; }
    // Takes the windows off the screen and frees what it holds; the caller
    // catches the X errors.
    void Free();

private:
    static int Watch(void* event, void* self);
    void SetUpSharedImage();
    void SetUpPlainImage();
    // Reads box from the root into read_, a tile at a time.
    void Read(const mask::Box& box);
    std::uint32_t ReadAt(int x, int y) const {
        return read_[static_cast<std::size_t>(y - readBox_.Top) * static_cast<std::size_t>(readBox_.Width()) +
                     static_cast<std::size_t>(x - readBox_.Left)];
    }
    std::uint32_t& Beneath(int x, int y) {
        return beneath_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
    }
    // Learns what lies beneath from read_ within box, and takes the mask's
    // state there as shown.
    void Take(const mask::InversionMask& mask, const mask::Box& box);
    // Shows what shown_ holds, drawing anew what lies within changed.
    void ShowWindows(const mask::Box& changed);
    void FreeAfterFailure();

    Display* display_;
    Window root_;
    Visual* visual_;
    int depth_;
    int width_;
    int height_;
    std::uint32_t invert_;
    long rootEvents_ = 0;
    bool watching_ = false;
    std::unique_ptr<DiscWindows> windows_;
    XImage* image_ = nullptr;
    XShmSegmentInfo shared_{};
    std::vector<std::uint32_t> read_;
    mask::Box readBox_;
    bool hidden_ = false;
    bool failed_ = false;
    // What the windows show, the pixels seen, and what lay beneath each.
    mask::InversionMask shown_;
    mask::InversionMask known_;
    std::unique_ptr<std::uint32_t[]> beneath_;
    std::vector<DiscWindows::Run> runs_;
};

}  // namespace x11
