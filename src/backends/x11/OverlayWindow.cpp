#include "backends/x11/OverlayWindow.h"

#include <FL/Fl.H>
#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <exception>

#include "backends/x11/ErrorTrap.h"
#include "backends/x11/InvertingPixel.h"
#include "platform/Application.h"
#include "platform/SysUtils.h"

namespace x11 {
namespace {

// The root is read a tile at a time, so that what the program and the
// server share for it does not grow with the screen.
constexpr int ReadSide = 128;

int Stride(const XImage* image, int width) {
    return (width * image->bits_per_pixel + image->bitmap_pad - 1) / image->bitmap_pad * (image->bitmap_pad / 8);
}

}  // namespace

OverlayWindow::OverlayWindow(Display* display, int width, int height)
    : display_(display),
      root_(DefaultRootWindow(display)),
      visual_(DefaultVisual(display, DefaultScreen(display))),
      depth_(DefaultDepth(display, DefaultScreen(display))),
      width_(width),
      height_(height),
      invert_(static_cast<std::uint32_t>(InvertingPixel(visual_, depth_))),
      windows_(std::make_unique<DiscWindows>(display)),
      shown_(width, height),
      known_(width, height),
      beneath_(std::make_unique_for_overwrite<std::uint32_t[]>(static_cast<std::size_t>(width) *
                                                              static_cast<std::size_t>(height))) {
    ErrorTrap trap(display);
    // Windows mapped or raised over the discs are answered by raising them again.
    XWindowAttributes rootAttributes{};
    XGetWindowAttributes(display, root_, &rootAttributes);
    rootEvents_ = rootAttributes.your_event_mask;
    XSelectInput(display, root_, rootEvents_ | SubstructureNotifyMask);
    watching_ = true;
    if (const std::uint8_t error = trap.Finish(); error != Success) {
        FreeAfterFailure();
        throw platform::EOSError(error);
    }
    SetUpSharedImage();
    if (image_ == nullptr) {
        SetUpPlainImage();
    }
    Fl::add_system_handler(Watch, this);
}

OverlayWindow::~OverlayWindow() {
    Fl::remove_system_handler(Watch);
    if (windows_) {
        FreeAfterFailure();
    }
}

void OverlayWindow::FreeAfterFailure() {
    // An error here could only repeat the failure's own report.
    ErrorTrap trap(display_);
    Free();
    trap.Finish();
}

void OverlayWindow::Free() {
    if (watching_) {
        XSelectInput(display_, root_, rootEvents_);
        watching_ = false;
    }
    if (image_ != nullptr) {
        if (shared_.shmaddr != nullptr) {
            XShmDetach(display_, &shared_);
            shmdt(shared_.shmaddr);
            image_->data = nullptr;
        }
        XDestroyImage(image_);
        image_ = nullptr;
    }
    if (windows_) {
        windows_->Free();
        windows_.reset();
    }
}

void OverlayWindow::SetUpSharedImage() {
    if (!XShmQueryExtension(display_)) {
        return;
    }
    image_ = XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr, &shared_,
                             ReadSide, ReadSide);
    if (image_ == nullptr) {
        return;
    }
    const auto size = static_cast<std::size_t>(image_->bytes_per_line) * ReadSide;
    shared_.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    void* address = shared_.shmid < 0 ? reinterpret_cast<void*>(-1) : shmat(shared_.shmid, nullptr, 0);
    bool attached = false;
    if (address != reinterpret_cast<void*>(-1)) {
        shared_.shmaddr = image_->data = static_cast<char*>(address);
        shared_.readOnly = False;
        ErrorTrap trap(display_);
        XShmAttach(display_, &shared_);
        attached = trap.Finish() == Success;
    }
    if (shared_.shmid >= 0) {
        // Marked for removal now, so it goes with the program however it ends.
        shmctl(shared_.shmid, IPC_RMID, nullptr);
    }
    if (!attached) {
        // A server on another machine, or one that refuses shared memory:
        // the pixels travel through the connection instead.
        if (shared_.shmaddr != nullptr) {
            shmdt(shared_.shmaddr);
        }
        shared_ = {};
        image_->data = nullptr;
        XDestroyImage(image_);
        image_ = nullptr;
    }
}

void OverlayWindow::SetUpPlainImage() {
    image_ = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, nullptr, ReadSide, ReadSide,
                          32, 0);
    if (image_ != nullptr) {
        image_->data = static_cast<char*>(std::malloc(static_cast<std::size_t>(image_->bytes_per_line) * ReadSide));
    }
    if (image_ == nullptr || image_->data == nullptr) {
        FreeAfterFailure();
        throw platform::EOSError(BadAlloc);
    }
}

void OverlayWindow::Read(const mask::Box& box) {
    readBox_ = box;
    read_.resize(static_cast<std::size_t>(box.Width()) * static_cast<std::size_t>(box.Height()));
    for (int top = box.Top; top < box.Bottom; top += ReadSide) {
        for (int left = box.Left; left < box.Right; left += ReadSide) {
            const int width = std::min(ReadSide, box.Right - left);
            const int height = std::min(ReadSide, box.Bottom - top);
            if (shared_.shmaddr != nullptr) {
                // The shared image is laid out anew for each tile, its rows one after another.
                image_->width = width;
                image_->height = height;
                image_->bytes_per_line = Stride(image_, width);
                XShmGetImage(display_, root_, image_, left, top, AllPlanes);
            } else {
                XGetSubImage(display_, root_, left, top, static_cast<unsigned>(width), static_cast<unsigned>(height),
                             AllPlanes, ZPixmap, image_, 0, 0);
            }
            for (int y = 0; y < height; ++y) {
                std::uint32_t* target = &read_[static_cast<std::size_t>(top - box.Top + y) *
                                                   static_cast<std::size_t>(box.Width()) +
                                               static_cast<std::size_t>(left - box.Left)];
                const char* row = image_->data + static_cast<std::ptrdiff_t>(y) * image_->bytes_per_line;
                for (int x = 0; x < width; ++x) {
                    switch (image_->bits_per_pixel) {
                    case 32:
                        target[x] = reinterpret_cast<const std::uint32_t*>(row)[x];
                        break;
                    case 16:
                        target[x] = reinterpret_cast<const std::uint16_t*>(row)[x];
                        break;
                    case 8:
                        target[x] = reinterpret_cast<const std::uint8_t*>(row)[x];
                        break;
                    default:
                        target[x] = static_cast<std::uint32_t>(XGetPixel(image_, x, y));
                    }
                }
            }
        }
    }
}

void OverlayWindow::Take(const mask::InversionMask& mask, const mask::Box& box) {
    for (int y = box.Top; y < box.Bottom; ++y) {
        for (int x = box.Left; x < box.Right; ++x) {
            const std::uint32_t value = ReadAt(x, y);
            std::uint32_t& beneath = Beneath(x, y);
            if (!known_.At(x, y)) {
                known_.XorBox({x, y, x + 1, y + 1});
                beneath = value;
            } else if (!shown_.At(x, y) && value != (beneath ^ invert_)) {
                // A compositor that lags behind still shows a picture the
                // overlay took off: that one is not what lies beneath.
                beneath = value;
            }
        }
    }
    // What is shown now, within the box, is what the mask holds there.
    shown_.Runs(box, [&](int y, int left, int right) { shown_.XorBox({left, y, right, y + 1}); });
    mask.Runs(box, [&](int y, int left, int right) { shown_.XorBox({left, y, right, y + 1}); });
}

void OverlayWindow::ShowWindows(const mask::Box& changed) {
    runs_.clear();
    shown_.Runs(shown_.Bounds(), [&](int y, int left, int right) { runs_.push_back({y, left, right}); });
    const std::uint32_t opaque = windows_->Opaque();
    // Outside its shape a window holds the screen beneath as well: some
    // compositors paint a window's whole picture wherever they repaint.
    windows_->Show(runs_, changed, [&](const mask::Box& box, const mask::PixelRows& target) {
        for (int y = box.Top; y < box.Bottom; ++y) {
            for (int x = box.Left; x < box.Right; ++x) {
                const std::uint32_t beneath = known_.At(x, y) ? Beneath(x, y) : 0;
                target.At(x - box.Left, y - box.Top) = (shown_.At(x, y) ? beneath ^ invert_ : beneath) | opaque;
            }
        }
    });
    XFlush(display_);
}

void OverlayWindow::Present(const mask::InversionMask& mask, const mask::Box& changed) {
    const mask::Box box = changed.Intersected({0, 0, width_, height_});
    if (box.Empty() || failed_) {
        return;
    }
    Read(box);
    Take(mask, box);
    ShowWindows(box);
}

bool OverlayWindow::ShowAfresh(const mask::InversionMask& mask, bool lastLook) {
    const mask::Box box = mask.Bounds().United(shown_.Bounds());
    if (box.Empty() || failed_) {
        hidden_ = false;
        return true;
    }
    Read(box);
    // Until the screen shows what lies beneath, the root still gives back
    // the pictures the windows showed.
    int pixels = 0;
    int stale = 0;
    shown_.Runs(box, [&](int y, int left, int right) {
        for (int x = left; x < right; ++x) {
            ++pixels;
            if (ReadAt(x, y) == (Beneath(x, y) ^ invert_)) {
                ++stale;
            }
        }
    });
    if (2 * stale > pixels) {
        if (!lastLook) {
            return false;
        }
        // The screen never came: the pictures stay what they were.
    } else {
        shown_.Runs(box, [&](int y, int left, int right) { shown_.XorBox({left, y, right, y + 1}); });
    }
    hidden_ = false;
    Take(mask, box);
    ShowWindows(box);
    return true;
}

void OverlayWindow::Hide() {
    windows_->Park();
    hidden_ = true;
    XFlush(display_);
}

int OverlayWindow::Watch(void* event, void* self) {
    const auto* x = static_cast<const XEvent*>(event);
    auto* overlay = static_cast<OverlayWindow*>(self);
    if (overlay->failed_ || !overlay->windows_) {
        return 0;
    }
    // Pop-ups (menus, tooltips, another overlay) come and go over it; a
    // window that stays is put beneath.
    const bool covered = (x->type == MapNotify && x->xmap.event == overlay->root_ && !x->xmap.override_redirect) ||
                         (x->type == ConfigureNotify && x->xconfigure.event == overlay->root_ &&
                          !x->xconfigure.override_redirect);
    // Unmapped, lowered, reshaped or destroyed by another client: shown again.
    const bool harmed = overlay->windows_->Saw(*x);
    if ((covered || harmed) && !overlay->hidden_) {
        try {
            overlay->ShowWindows(overlay->shown_.Bounds());
        } catch (const std::exception& error) {
            // The windows cannot be made again: the overlay shows no more.
            overlay->failed_ = true;
            overlay->FreeAfterFailure();
            platform::Application.ShowException(error);
        }
    }
    return 0;
}

}  // namespace x11
