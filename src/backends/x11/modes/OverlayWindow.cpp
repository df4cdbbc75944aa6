#include "backends/x11/modes/OverlayWindow.h"

#include <FL/Fl.H>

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

OverlayWindow::OverlayWindow(Display* display, int width, int height, Placement placement,
                             mask::ShowerFailed failed)
    : display_(display),
      root_(DefaultRootWindow(display)),
      width_(width),
      height_(height),
      invert_(static_cast<std::uint32_t>(
          InvertingPixel(DefaultVisual(display, DefaultScreen(display)), DefaultDepth(display, DefaultScreen(display))))),
      failed_(std::move(failed)),
      windows_(display, placement == Placement::OverTheRoot ? std::optional<mask::Box>(OverTheRootBox(width, height))
                                                            : std::nullopt) {
    ErrorWatch setUp(display);
    // Windows mapped or raised over the discs are answered by raising them again.
    XWindowAttributes rootAttributes{};
    XGetWindowAttributes(display, root_, &rootAttributes);
    rootEvents_ = rootAttributes.your_event_mask;
    XSelectInput(display, root_, rootEvents_ | SubstructureNotifyMask);
    if (const std::uint8_t error = setUp.Finish(); error != Success) {
        RestoreRootEvents();
        throw platform::EOSError(error);
    }
    Fl::add_system_handler(Watch, this);
}

OverlayWindow::~OverlayWindow() {
    Fl::remove_system_handler(Watch);
    RestoreRootEvents();
}

void OverlayWindow::RestoreRootEvents() {
    const ErrorWatch dropped(display_);
    XSelectInput(display_, root_, rootEvents_);
}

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

int OverlayWindow::Watch(void* event, void* self) {
    const auto* x = static_cast<const XEvent*>(event);
    auto* overlay = static_cast<OverlayWindow*>(self);
    if (overlay->failedOnce_) {
        return 0;
    }
    // Pop-ups (menus, tooltips, another overlay) come and go over it; a
    // window that stays is put beneath.
    const bool covered = (x->type == MapNotify && x->xmap.event == overlay->root_ && !x->xmap.override_redirect) ||
                         (x->type == ConfigureNotify && x->xconfigure.event == overlay->root_ &&
                          !x->xconfigure.override_redirect);
    // Unmapped, lowered, reshaped or destroyed by another client: shown again.
    const bool harmed = overlay->windows_.Saw(*x);
    if (overlay->hidden_ || overlay->picture_ == nullptr) {
        return 0;
    }
    try {
        if (harmed) {
            overlay->ShowWindows({});
        } else if (covered) {
            overlay->windows_.Raise();
        }
    } catch (const std::exception& error) {
        // A window cannot be made again: the overlay shows no more.
        overlay->failedOnce_ = true;
        overlay->failed_(error.what());
    }
    return 0;
}

}  // namespace x11
