#include "backends/x11/modes/OverlayWindow.h"

#include <exception>
#include <utility>

#include "backends/x11/connection/XErrors.h"
#include "backends/x11/modes/InvertingPixel.h"
#include "platform/SysUtils.h"

namespace x11 {
namespace {

// Where the windows stand over the whole root: a pixel beyond it on every
// side. A window of exactly a monitor's (or the root's) place and size is
// taken for a fullscreen one, and GNOME Shell hides its top bar for it.
mask::Box OverTheRootBox(int width, int height) {
    return {-1, -1, width + 1, height + 1};
}

}  // namespace

OverlayWindow::OverlayWindow(Display* display, int width, int height, OverlayPlacement placement,
                             mask::ShowerFailed failed)
    : display_(display),
      root_(DefaultRootWindow(display)),
      width_(width),
      height_(height),
      invert_(static_cast<std::uint32_t>(
          InvertingPixel(DefaultVisual(display, DefaultScreen(display)), DefaultDepth(display, DefaultScreen(display))))),
      failed_(std::move(failed)),
      windows_(display, placement == OverlayPlacement::OverTheRoot ? std::optional<mask::Box>(OverTheRootBox(width, height))
                                                            : std::nullopt) {
    // Windows mapped or raised over the discs are answered by raising them again.
    events_ = RootEvents::Of(display).Subscribe(SubstructureNotifyMask, [this](const XEvent& event) { Watch(event); });
}

OverlayWindow::~OverlayWindow() = default;

mask::OverlayPicture OverlayWindow::Picture() const {
    return mask::OverlayPicture({0, 0, width_, height_}, 1, invert_, windows_.Opaque());
}

void OverlayWindow::Show(const mask::OverlayPicture& picture, const mask::Box& changed) {
    picture_ = &picture;
    hidden_ = false;
    ShowWindows(changed.Intersected({0, 0, width_, height_}));
}

void OverlayWindow::ShowWindows(const mask::Box& changed) {
    runs_.clear();
    picture_->ShownRuns(picture_->Bounds(), [&](int y, int left, int right) { runs_.push_back({y, left, right}); });
    windows_.Show(runs_, changed, [&](const mask::Box& box, const mask::PixelRows& target) {
        picture_->Draw(target, box, Elsewhere());
    });
    XFlush(display_);
}

void OverlayWindow::Hide() {
    windows_.Park();
    hidden_ = true;
    XFlush(display_);
}

void OverlayWindow::Watch(const XEvent& event) {
    if (failedOnce_) {
        return;
    }
    // Pop-ups (menus, tooltips, another overlay) come and go over it; a
    // window that stays is put beneath.
    const bool covered = (event.type == MapNotify && event.xmap.event == root_ && !event.xmap.override_redirect) ||
                         (event.type == ConfigureNotify && event.xconfigure.event == root_ &&
                          !event.xconfigure.override_redirect);
    // Unmapped, lowered, reshaped or destroyed by another client: shown again.
    const bool harmed = windows_.Saw(event);
    if (hidden_ || picture_ == nullptr) {
        return;
    }
    try {
        if (harmed) {
            ShowWindows({});
        } else if (covered) {
            windows_.Raise();
        }
    } catch (const std::exception& error) {
        // A window cannot be made again: the overlay shows no more.
        failedOnce_ = true;
        failed_(error.what());
    }
}

}  // namespace x11
