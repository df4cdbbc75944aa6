#include "backends/x11/modes/OverlayWindow.h"

#include <FL/Fl.H>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>

#include "backends/x11/connection/ErrorTrap.h"
#include "backends/x11/modes/InvertingPixel.h"
#include "platform/SysUtils.h"

namespace x11 {
namespace {

void SetCardinal(Display* display, Window window, const char* property, unsigned long value) {
    XChangeProperty(display, window, XInternAtom(display, property, False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
}

// Compositors draw shadows round windows and fade them in and out; a picture
// of the screen beneath must have neither, and must not be taken off the
// compositor's hands as a full-screen window might be.
void AskForNoDecoration(Display* display, Window window) {
    // mutter and picom's usual rules give a drag-and-drop icon no shadow.
    const Atom dnd = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DND", False);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&dnd), 1);
    // picom (and compton before it) reads this as "no shadow".
    SetCardinal(display, window, "_COMPTON_SHADOW", 0);
    // 2: the compositor must keep compositing while this window is up.
    SetCardinal(display, window, "_NET_WM_BYPASS_COMPOSITOR", 2);
    XClassHint hint{const_cast<char*>("streicher"), const_cast<char*>("Streicher")};
    XSetClassHint(display, window, &hint);
}

int Stride(const XImage* image, int width) {
    return (width * image->bits_per_pixel + image->bitmap_pad - 1) / image->bitmap_pad * (image->bitmap_pad / 8);
}

// Calls pixel(x, y, value&) for each pixel of the box, held in the image
// row by row.
template <typename Word, typename Pixel>
void EachPixel(XImage* image, int stride, const mask::Box& box, Pixel&& pixel) {
    for (int y = box.Top; y < box.Bottom; ++y) {
        auto* row = reinterpret_cast<Word*>(image->data + static_cast<std::ptrdiff_t>(y - box.Top) * stride);
        for (int x = box.Left; x < box.Right; ++x) {
            std::uint32_t value = row[x - box.Left];
            pixel(x, y, value);
            row[x - box.Left] = static_cast<Word>(value);
        }
    }
}

}  // namespace

OverlayWindow::OverlayWindow(Display* display, int width, int height)
    : display_(display),
      root_(DefaultRootWindow(display)),
      visual_(DefaultVisual(display, DefaultScreen(display))),
      depth_(DefaultDepth(display, DefaultScreen(display))),
      width_(width),
      height_(height),
      invert_(InvertingPixel(visual_, depth_)),
      shown_(width, height),
      known_(width, height),
      beneath_(std::make_unique_for_overwrite<std::uint32_t[]>(static_cast<std::size_t>(width) *
                                                              static_cast<std::size_t>(height))) {
    ErrorTrap trap(display);
    // The pictures are drawn into the window's background, so that the
    // server paints every pixel the shape uncovers from it at once, before
    // anyone can see the spot without its picture.
    picture_ = XCreatePixmap(display, root_, static_cast<unsigned>(width), static_cast<unsigned>(height),
                             static_cast<unsigned>(depth_));
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixmap = picture_;
    attributes.border_pixel = 0;
    // Mapped once, beside the screen: compositors that fade windows in and
    // out fade this one only there, where it shows nothing.
    window_ = XCreateWindow(display, root_, -width, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                            CopyFromParent, InputOutput, CopyFromParent,
                            CWOverrideRedirect | CWBackPixmap | CWBorderPixel, &attributes);
    // Nothing is shown and nothing is hit until the mask says so.
    XShapeCombineRectangles(display, window_, ShapeBounding, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    XShapeCombineRectangles(display, window_, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    AskForNoDecoration(display, window_);
    gc_ = XCreateGC(display, picture_, 0, nullptr);
    // Windows mapped or raised over this one are answered by raising it again.
    XWindowAttributes rootAttributes{};
    XGetWindowAttributes(display, root_, &rootAttributes);
    rootEvents_ = rootAttributes.your_event_mask;
    XSelectInput(display, root_, rootEvents_ | SubstructureNotifyMask);
    watching_ = true;
    XMapRaised(display, window_);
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
    if (window_ != None) {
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
    if (gc_ != nullptr) {
        XFreeGC(display_, gc_);
        gc_ = nullptr;
    }
    if (window_ != None) {
        XDestroyWindow(display_, window_);
        window_ = None;
    }
    if (picture_ != None) {
        XFreePixmap(display_, picture_);
        picture_ = None;
    }
}

void OverlayWindow::SetUpSharedImage() {
    if (!XShmQueryExtension(display_)) {
        return;
    }
    image_ = XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr, &shared_,
                             static_cast<unsigned>(width_), static_cast<unsigned>(height_));
    if (image_ == nullptr) {
        return;
    }
    const auto size = static_cast<std::size_t>(image_->bytes_per_line) * static_cast<std::size_t>(height_);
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
    image_ = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, nullptr,
                          static_cast<unsigned>(width_), static_cast<unsigned>(height_), 32, 0);
    if (image_ != nullptr) {
        image_->data = static_cast<char*>(
            std::malloc(static_cast<std::size_t>(image_->bytes_per_line) * static_cast<std::size_t>(height_)));
    }
    if (image_ == nullptr || image_->data == nullptr) {
        FreeAfterFailure();
        throw platform::EOSError(BadAlloc);
    }
}

void OverlayWindow::Read(const mask::Box& box) {
    if (shared_.shmaddr != nullptr) {
        // The shared image is laid out anew for each box, its rows one after another.
        image_->width = box.Width();
        image_->height = box.Height();
        image_->bytes_per_line = Stride(image_, box.Width());
        XShmGetImage(display_, root_, image_, box.Left, box.Top, AllPlanes);
    } else {
        XGetSubImage(display_, root_, box.Left, box.Top, static_cast<unsigned>(box.Width()),
                     static_cast<unsigned>(box.Height()), AllPlanes, ZPixmap, image_, 0, 0);
    }
}

void OverlayWindow::Write(const mask::Box& box) {
    if (shared_.shmaddr != nullptr) {
        XShmPutImage(display_, picture_, gc_, image_, 0, 0, box.Left, box.Top, static_cast<unsigned>(box.Width()),
                     static_cast<unsigned>(box.Height()), False);
    XRaiseWindow(display_, window_);
    } else {
        XPutImage(display_, picture_, gc_, image_, 0, 0, box.Left, box.Top, static_cast<unsigned>(box.Width()),
                  static_cast<unsigned>(box.Height()));
    }
}

void OverlayWindow::Present(const mask::InversionMask& mask, const mask::Box& changed) {
    const mask::Box box = changed.Intersected({0, 0, width_, height_});
    if (box.Empty()) {
        SetShape(mask);
        return;
    }
    Read(box);
    Paint(mask, box);
}

bool OverlayWindow::ShowAfresh(const mask::InversionMask& mask, bool lastLook) {
    const mask::Box box = mask.Bounds().United(shown_.Bounds());
    if (box.Empty()) {
        hidden_ = false;
        return true;
    }
    Read(box);
    // Until the screen shows what lies beneath, the root still gives back
    // the pictures the window showed.
    int pixels = 0;
    int stale = 0;
    shown_.Runs(box, [&](int y, int left, int right) {
        for (int x = left; x < right; ++x) {
            ++pixels;
            if (PixelAt(x - box.Left, y - box.Top) == (Beneath(x, y) ^ static_cast<std::uint32_t>(invert_))) {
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
    Paint(mask, box);
    return true;
}

std::uint32_t OverlayWindow::PixelAt(int x, int y) const {
    const char* row = image_->data + static_cast<std::ptrdiff_t>(y) * image_->bytes_per_line;
    switch (image_->bits_per_pixel) {
    case 32:
        return reinterpret_cast<const std::uint32_t*>(row)[x];
    case 16:
        return reinterpret_cast<const std::uint16_t*>(row)[x];
    case 8:
        return reinterpret_cast<const std::uint8_t*>(row)[x];
    default:
        return static_cast<std::uint32_t>(XGetPixel(image_, x, y));
    }
}

void OverlayWindow::Paint(const mask::InversionMask& mask, const mask::Box& box) {
    const int stride = image_->bytes_per_line;
    // Outside its shape the window holds the screen beneath as well: some
    // compositors paint a window's whole picture wherever they repaint.
    const auto invert = static_cast<std::uint32_t>(invert_);
    const auto picture = [&](int x, int y, std::uint32_t& value) {
        std::uint32_t& beneath = Beneath(x, y);
        if (!known_.At(x, y)) {
            known_.XorBox({x, y, x + 1, y + 1});
            beneath = value;
        } else if (!shown_.At(x, y) && value != (beneath ^ invert)) {
            // A compositor that lags behind still shows a picture the window
            // took off: that one is not what lies beneath.
            beneath = value;
        }
        value = mask.At(x, y) ? beneath ^ invert : beneath;
    };
    switch (image_->bits_per_pixel) {
    case 32:
        EachPixel<std::uint32_t>(image_, stride, box, picture);
        break;
    case 16:
        EachPixel<std::uint16_t>(image_, stride, box, picture);
        break;
    case 8:
        EachPixel<std::uint8_t>(image_, stride, box, picture);
        break;
    default:
        for (int y = box.Top; y < box.Bottom; ++y) {
            for (int x = box.Left; x < box.Right; ++x) {
                auto value = static_cast<std::uint32_t>(XGetPixel(image_, x - box.Left, y - box.Top));
                picture(x, y, value);
                XPutPixel(image_, x - box.Left, y - box.Top, value);
            }
        }
    }
    Write(box);
    SetShape(mask);
    // Where the shape stays, the background is painted anew.
    XClearArea(display_, window_, box.Left, box.Top, static_cast<unsigned>(box.Width()),
               static_cast<unsigned>(box.Height()), False);
    // What is shown now, within the box, is what the mask holds there.
    shown_.Runs(box, [&](int y, int left, int right) { shown_.XorBox({left, y, right, y + 1}); });
    mask.Runs(box, [&](int y, int left, int right) { shown_.XorBox({left, y, right, y + 1}); });
    XFlush(display_);
}

void OverlayWindow::SetShape(const mask::InversionMask& mask) {
    // One request for the whole shape, so that no compositor ever sees half of it.
    shape_.clear();
    const mask::Box bounds = mask.Bounds();
    mask.Runs(bounds, [&](int y, int left, int right) {
        shape_.push_back({static_cast<short>(left), static_cast<short>(y), static_cast<unsigned short>(right - left), 1});
    });
    XShapeCombineRectangles(display_, window_, ShapeBounding, 0, 0, shape_.data(), static_cast<int>(shape_.size()),
                            ShapeSet, YXBanded);
    Park(bounds.Empty());
}

void OverlayWindow::Park(bool away) {
    // Not every compositor follows a change of shape alone; all of them see a
    // window move.
    if (away != parked_) {
        XMoveWindow(display_, window_, away ? -width_ : 0, 0);
        parked_ = away;
    }
}

void OverlayWindow::Hide() {
    Park(true);
    hidden_ = true;
    XFlush(display_);
}

int OverlayWindow::Watch(void* event, void* self) {
    const auto* x = static_cast<const XEvent*>(event);
    auto* overlay = static_cast<OverlayWindow*>(self);
    // Pop-ups (menus, tooltips, another overlay) come and go over it; a
    // window that stays is put beneath.
    const bool covered = (x->type == MapNotify && x->xmap.event == overlay->root_ &&
                          x->xmap.window != overlay->window_ && !x->xmap.override_redirect) ||
                         (x->type == ConfigureNotify && x->xconfigure.event == overlay->root_ &&
                          x->xconfigure.window != overlay->window_ && !x->xconfigure.override_redirect);
    if (covered) {
        XRaiseWindow(overlay->display_, overlay->window_);
    }
    return 0;
}

}  // namespace x11
