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

int NativeByteOrder() {
    const std::uint16_t probe = 1;
    return *reinterpret_cast<const std::uint8_t*>(&probe) == 1 ? LSBFirst : MSBFirst;
}

}  // namespace

OverlayWindow::OverlayWindow(Display* display, int width, int height)
    : display_(display),
      root_(DefaultRootWindow(display)),
      visual_(DefaultVisual(display, DefaultScreen(display))),
      depth_(DefaultDepth(display, DefaultScreen(display))),
      width_(width),
      height_(height),
      invert_(static_cast<std::uint32_t>(InvertingPixel(visual_, depth_))) {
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
        Free();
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
    Free();
}

void OverlayWindow::Free() {
    // An error here could only repeat a failure's own report.
    ErrorTrap trap(display_);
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
    trap.Finish();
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
        Free();
        throw platform::EOSError(BadAlloc);
    }
}

void OverlayWindow::Write(const mask::Box& box) {
    if (shared_.shmaddr != nullptr) {
        XShmPutImage(display_, picture_, gc_, image_, 0, 0, box.Left, box.Top, static_cast<unsigned>(box.Width()),
                     static_cast<unsigned>(box.Height()), False);
    } else {
        XPutImage(display_, picture_, gc_, image_, 0, 0, box.Left, box.Top, static_cast<unsigned>(box.Width()),
                  static_cast<unsigned>(box.Height()));
    }
    // Over whatever was mapped or raised since, whichever way the pixels went.
    XRaiseWindow(display_, window_);
}

mask::OverlayPicture OverlayWindow::Picture() const {
    return mask::OverlayPicture({0, 0, width_, height_}, 1, invert_);
}

void OverlayWindow::Show(const mask::OverlayPicture& picture, const mask::Box& changed) {
    const mask::Box box = changed.Intersected({0, 0, width_, height_});
    if (box.Empty()) {
        SetShape(picture);
        XFlush(display_);
        return;
    }
    if (shared_.shmaddr != nullptr) {
        // The shared image is laid out anew for each box, its rows one after another.
        image_->width = box.Width();
        image_->height = box.Height();
        image_->bytes_per_line = Stride(image_, box.Width());
    }
    const bool words = image_->bits_per_pixel == 32 && image_->byte_order == NativeByteOrder();
    if (words) {
        picture.Draw({reinterpret_cast<std::uint32_t*>(image_->data), box.Width(), box.Height(),
                      static_cast<std::size_t>(image_->bytes_per_line) / 4, false},
                     box, mask::OverlayPicture::Elsewhere::Beneath);
    } else {
        words_.resize(static_cast<std::size_t>(box.Width()) * static_cast<std::size_t>(box.Height()));
        picture.Draw({words_.data(), box.Width(), box.Height(), static_cast<std::size_t>(box.Width()), false}, box,
                     mask::OverlayPicture::Elsewhere::Beneath);
        for (int y = 0; y < box.Height(); ++y) {
            for (int x = 0; x < box.Width(); ++x) {
                XPutPixel(image_, x, y, words_[static_cast<std::size_t>(y) * static_cast<std::size_t>(box.Width()) +
                                               static_cast<std::size_t>(x)]);
            }
        }
    }
    Write(box);
    SetShape(picture);
    // Where the shape stays, the background is painted anew.
    XClearArea(display_, window_, box.Left, box.Top, static_cast<unsigned>(box.Width()),
               static_cast<unsigned>(box.Height()), False);
    XFlush(display_);
}

void OverlayWindow::SetShape(const mask::OverlayPicture& picture) {
    // One request for the whole shape, so that no compositor ever sees half of it.
    shape_.clear();
    const mask::Box bounds = picture.Bounds();
    picture.ShownRuns(bounds, [&](int y, int left, int right) {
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
