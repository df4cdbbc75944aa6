#include "backends/x11/modes/OverlayWindow.h"

#include <FL/Fl.H>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <cstdlib>

#include "backends/x11/connection/PixmapFormat.h"
#include "backends/x11/connection/XErrors.h"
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
    ErrorWatch setUp(display);
    // The pictures are drawn into the window's background, so that the
    // server paints every pixel the shape uncovers from it at once, before
    // anyone can see the spot without its picture.
    picture_ = OwnedPixmap(XCreatePixmap(display, root_, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                         static_cast<unsigned>(depth_)),
                           {display});
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixmap = picture_.get().Value;
    attributes.border_pixel = 0;
    // Mapped once, beside the screen: compositors that fade windows in and
    // out fade this one only there, where it shows nothing.
    window_ = OwnedWindow(XCreateWindow(display, root_, -width, 0, static_cast<unsigned>(width),
                                        static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                        CWOverrideRedirect | CWBackPixmap | CWBorderPixel, &attributes),
                          {display});
    const Window window = window_.get().Value;
    // Nothing is shown and nothing is hit until the mask says so.
    XShapeCombineRectangles(display, window, ShapeBounding, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    XShapeCombineRectangles(display, window, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    AskForNoDecoration(display, window);
    gc_ = OwnedGc(XCreateGC(display, picture_.get().Value, 0, nullptr), {display});
    // Windows mapped or raised over this one are answered by raising it again.
    XWindowAttributes rootAttributes{};
    XGetWindowAttributes(display, root_, &rootAttributes);
    rootEvents_ = rootAttributes.your_event_mask;
    XSelectInput(display, root_, rootEvents_ | SubstructureNotifyMask);
    XMapRaised(display, window);
    if (const std::uint8_t error = setUp.Finish(); error != Success) {
        RestoreRootEvents();
        throw platform::EOSError(error);
    }
    SetUpImage();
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

void OverlayWindow::SetUpImage() {
    const auto width = static_cast<unsigned>(width_);
    const auto height = static_cast<unsigned>(height_);
    shared_ = AttachSegment(display_, PixmapFormatOf(display_, depth_).Stride(width_) * height);
    if (shared_) {
        image_ = OwnedImage(XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap,
                                            shared_->shmaddr, shared_.get(), width, height),
                            {.SharedPixels = true});
    }
    if (!image_) {
        // A server on another machine, or one that refuses shared memory:
        // the pixels travel through the connection instead.
        shared_.reset();
        image_ = OwnedImage(XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, nullptr, width,
                                         height, 32, 0),
                            {});
        if (image_) {
            image_->data = static_cast<char*>(
                std::malloc(static_cast<std::size_t>(image_->bytes_per_line) * static_cast<std::size_t>(height)));
        }
    }
    if (!image_ || image_->data == nullptr) {
        RestoreRootEvents();
        throw platform::EOSError(BadAlloc);
    }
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
    if (shared_) {
        // The shared image is laid out anew for each box, its rows one after another.
        image_->width = box.Width();
        image_->height = box.Height();
        image_->bytes_per_line = Stride(image_.get(), box.Width());
    }
    XImage* image = image_.get();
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
                XPutPixel(image, x, y, words_[static_cast<std::size_t>(y) * static_cast<std::size_t>(box.Width()) +
                                               static_cast<std::size_t>(x)]);
            }
        }
    }
    Write(box);
    SetShape(picture);
    // Where the shape stays, the background is painted anew.
    XClearArea(display_, WindowId(), box.Left, box.Top, static_cast<unsigned>(box.Width()),
               static_cast<unsigned>(box.Height()), False);
    XFlush(display_);
}

void OverlayWindow::Write(const mask::Box& box) {
    const auto width = static_cast<unsigned>(box.Width());
    const auto height = static_cast<unsigned>(box.Height());
    if (shared_) {
        XShmPutImage(display_, picture_.get().Value, gc_.get(), image_.get(), 0, 0, box.Left, box.Top, width, height,
                     False);
    } else {
        XPutImage(display_, picture_.get().Value, gc_.get(), image_.get(), 0, 0, box.Left, box.Top, width, height);
    }
    // Over whatever was mapped or raised since, whichever way the pixels went.
    XRaiseWindow(display_, WindowId());
}

void OverlayWindow::SetShape(const mask::OverlayPicture& picture) {
    // One request for the whole shape, so that no compositor ever sees half of it.
    shape_.clear();
    const mask::Box bounds = picture.Bounds();
    picture.ShownRuns(bounds, [&](int y, int left, int right) {
        shape_.push_back({static_cast<short>(left), static_cast<short>(y), static_cast<unsigned short>(right - left), 1});
    });
    XShapeCombineRectangles(display_, WindowId(), ShapeBounding, 0, 0, shape_.data(), static_cast<int>(shape_.size()),
                            ShapeSet, YXBanded);
    Park(bounds.Empty());
}

void OverlayWindow::Park(bool away) {
    // Not every compositor follows a change of shape alone; all of them see a
    // window move.
    if (away != parked_) {
        XMoveWindow(display_, WindowId(), away ? -width_ : 0, 0);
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
                          x->xmap.window != overlay->WindowId() && !x->xmap.override_redirect) ||
                         (x->type == ConfigureNotify && x->xconfigure.event == overlay->root_ &&
                          x->xconfigure.window != overlay->WindowId() && !x->xconfigure.override_redirect);
    if (covered) {
        XRaiseWindow(overlay->display_, overlay->WindowId());
    }
    return 0;
}

}  // namespace x11
