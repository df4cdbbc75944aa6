#include "backends/x11/DiscWindow.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <algorithm>

#include "backends/x11/ErrorTrap.h"
#include "backends/x11/StrayErrors.h"
#include "platform/SysUtils.h"

namespace x11 {
namespace {

// Beside the screen, where a parked window shows nothing.
constexpr int ParkedAt = -16;
constexpr int ParkedSide = 4;

void SetCardinal(Display* display, Window window, const char* property, unsigned long value) {
    XChangeProperty(display, window, XInternAtom(display, property, False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
}

// What each compositor reads to leave a picture of the screen beneath as it
// is: no shadow, no fading, and no taking it off the compositor's hands.
void AskForNoDecoration(Display* display, Window window) {
    // picom's and compton's default rules and marco's shadows spare a
    // drag-and-drop icon (marco's meta_compositor_xrender's window type
    // check; picom's wintype defaults give it no shadow).
    const Atom dnd = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DND", False);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&dnd), 1);
    // picom (win_update_prop_shadow) reads this as "no shadow", whatever its
    // rules say; its fading has no per-window switch, which is why the
    // windows are mapped once and parked instead of unmapped.
    SetCardinal(display, window, "_COMPTON_SHADOW", 0);
    // 2: the compositor must keep compositing while this window is up
    // (mutter's and KWin's unredirection of full-screen windows).
    SetCardinal(display, window, "_NET_WM_BYPASS_COMPOSITOR", 2);
    // KWin shadows only what asks for one with _KDE_NET_WM_SHADOW and xfwm4
    // only pop-ups with its show_popup_shadow on; mutter and muffin shadow
    // every opaque frameless window (has_shadow in meta-window-actor-x11.c)
    // and xcompmgr -c every one but those with an alpha channel (win_extents):
    // the visual with alpha spares these.
    XClassHint hint{const_cast<char*>("streicher"), const_cast<char*>("Streicher")};
    XSetClassHint(display, window, &hint);
}

}  // namespace

OverlayVisual ChooseOverlayVisual(Display* display) {
    const int screen = DefaultScreen(display);
    OverlayVisual chosen;
    const Visual* own = DefaultVisual(display, screen);
    XVisualInfo info{};
    // Only one whose colours lie where the root's do: its pixels are the
    // root's, read and inverted, with alpha added.
    if (XMatchVisualInfo(display, screen, 32, TrueColor, &info) != 0 && info.red_mask == own->red_mask &&
        info.green_mask == own->green_mask && info.blue_mask == own->blue_mask) {
        const auto colours = static_cast<std::uint32_t>(info.red_mask | info.green_mask | info.blue_mask);
        chosen.Kind = info.visual;
        chosen.Depth = 32;
        chosen.Opaque = ~colours;
    } else {
        chosen.Kind = DefaultVisual(display, screen);
        chosen.Depth = DefaultDepth(display, screen);
    }
    chosen.Colours = XCreateColormap(display, DefaultRootWindow(display), chosen.Kind, AllocNone);
    return chosen;
}

DiscWindow::DiscWindow(Display* display, const OverlayVisual& visual) : display_(display), visual_(visual) {
    ErrorTrap trap(display);
    const bool made = Make();
    if (const std::uint8_t error = trap.Finish(); !made || error != Success) {
        ErrorTrap cleanUp(display);
        Free();
        cleanUp.Finish();
        throw platform::EOSError(error != Success ? error : BadAlloc);
    }
}

DiscWindow::~DiscWindow() {
    if (window_ != None || picture_ != None) {
        // An error here could only repeat an earlier report.
        ErrorTrap trap(display_);
        Free();
        trap.Finish();
    }
}

bool DiscWindow::Make() {
    Grow(std::max(pictureWidth_, 64), std::max(pictureHeight_, 64));
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    // The server paints every pixel the shape uncovers from the picture at
    // once, before anyone can see the spot without it.
    attributes.background_pixmap = picture_;
    attributes.border_pixel = 0;
    attributes.colormap = visual_.Colours;
    attributes.event_mask = StructureNotifyMask;
    shownWidth_ = shownHeight_ = ParkedSide;
    window_ = XCreateWindow(display_, DefaultRootWindow(display_), ParkedAt, ParkedAt, ParkedSide, ParkedSide, 0,
                            visual_.Depth, InputOutput, visual_.Kind,
                            CWOverrideRedirect | CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask,
                            &attributes);
    if (window_ == None) {
        return false;
    }
    MayBeDestroyedByOthers(window_);
    XShapeSelectInput(display_, window_, ShapeNotifyMask);
    // Nothing is hit, ever: presses go to whatever lies beneath.
    XShapeCombineRectangles(display_, window_, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    AskForNoDecoration(display_, window_);
    box_ = {};
    Park();
    // Mapped once, beside the screen: compositors that fade windows in fade
    // this one where it shows nothing.
    XMapRaised(display_, window_);
    gone_ = unmapped_ = lowered_ = reshaped_ = false;
    return true;
}

void DiscWindow::Grow(int width, int height) {
    if (width <= pictureWidth_ && height <= pictureHeight_ && picture_ != None) {
        return;
    }
    const int newWidth = std::max(width, pictureWidth_);
    const int newHeight = std::max(height, pictureHeight_);
    const Pixmap grown = XCreatePixmap(display_, DefaultRootWindow(display_), static_cast<unsigned>(newWidth),
                                       static_cast<unsigned>(newHeight), static_cast<unsigned>(visual_.Depth));
    if (gc_ == nullptr) {
        gc_ = XCreateGC(display_, grown, 0, nullptr);
    }
    if (window_ != None) {
        XSetWindowBackgroundPixmap(display_, window_, grown);
    }
    if (picture_ != None) {
        XFreePixmap(display_, picture_);
    }
    picture_ = grown;
    pictureWidth_ = newWidth;
    pictureHeight_ = newHeight;
}

void DiscWindow::Free() {
    if (window_ != None) {
        if (!gone_) {
            XDestroyWindow(display_, window_);
        }
        Unregistered(window_);
        window_ = None;
    }
    if (gc_ != nullptr) {
        XFreeGC(display_, gc_);
        gc_ = nullptr;
    }
    if (picture_ != None) {
        XFreePixmap(display_, picture_);
        picture_ = None;
    }
}

bool DiscWindow::Saw(const XEvent& event) {
    if (window_ == None || event.xany.window != window_) {
        return false;
    }
    switch (event.type) {
    case DestroyNotify:
        gone_ = event.xdestroywindow.window == window_;
        break;
    case UnmapNotify:
        // The program never unmaps its windows itself.
        unmapped_ = event.xunmap.window == window_;
        break;
    case ConfigureNotify:
        // At the bottom of the stack: lowered by someone.
        lowered_ = lowered_ || (event.xconfigure.window == window_ && event.xconfigure.above == None);
        break;
    default:
        break;
    }
    int shapeEvents = 0;
    int shapeErrors = 0;
    if (XShapeQueryExtension(display_, &shapeEvents, &shapeErrors) != 0 && event.type == shapeEvents + ShapeNotify) {
        const auto& shape = reinterpret_cast<const XShapeEvent&>(event);
        if (shape.kind == ShapeBounding) {
            const mask::Box extents{shape.x, shape.y, shape.x + static_cast<int>(shape.width),
                                    shape.y + static_cast<int>(shape.height)};
            // Our own changes come back with the extents they set.
            reshaped_ = reshaped_ || extents != shapeExtents_;
        }
    }
    return true;
}

void DiscWindow::Undo() {
    if (gone_) {
        Unregistered(window_);
        window_ = None;
        ErrorTrap trap(display_);
        const bool made = Make();
        if (const std::uint8_t error = trap.Finish(); !made || error != Success) {
            ErrorTrap cleanUp(display_);
            Free();
            cleanUp.Finish();
            throw platform::EOSError(error != Success ? error : BadAlloc);
        }
        return;
    }
    if (unmapped_) {
        XMapRaised(display_, window_);
        unmapped_ = false;
    }
    lowered_ = false;
    reshaped_ = false;
}

void DiscWindow::SetShape(const std::vector<XRectangle>& shape) {
    shapeExtents_ = {};
    for (const XRectangle& r : shape) {
        shapeExtents_ = shapeExtents_.United({r.x, r.y, r.x + r.width, r.y + r.height});
    }
    // One request for the whole shape, so that no compositor ever sees half of it.
    XShapeCombineRectangles(display_, window_, ShapeBounding, 0, 0, const_cast<XRectangle*>(shape.data()),
                            static_cast<int>(shape.size()), ShapeSet, YXBanded);
}

void DiscWindow::Show(const mask::Box& box, XImage* image, const std::vector<XRectangle>& shape) {
    if (Harmed()) {
        Undo();
    }
    Grow(box.Width(), box.Height());
    XPutImage(display_, picture_, gc_, image, 0, 0, 0, 0, static_cast<unsigned>(box.Width()),
              static_cast<unsigned>(box.Height()));
    // Moved, sized and raised in one request: one step for every compositor,
    // above whatever was mapped or raised since.
    XWindowChanges changes{};
    changes.x = box.Left;
    changes.y = box.Top;
    changes.width = box.Width();
    changes.height = box.Height();
    changes.stack_mode = Above;
    XConfigureWindow(display_, window_, CWX | CWY | CWWidth | CWHeight | CWStackMode, &changes);
    shownWidth_ = box.Width();
    shownHeight_ = box.Height();
    SetShape(shape);
    XClearArea(display_, window_, 0, 0, 0, 0, False);
    box_ = box;
    parked_ = false;
}

void DiscWindow::Park() {
    // Not an empty shape: mutter, muffin and compiz take that for no shape at
    // all and show or shade the whole window. Two pixels far from the screen.
    static const std::vector<XRectangle> twoPixels = {{0, 0, 1, 1}, {2, 2, 1, 1}};
    // Its size stays: compositors make a window's picture anew when it
    // changes size, and may show the new one empty for a frame.
    XWindowChanges changes{};
    changes.x = std::min(ParkedAt, -shownWidth_ - ParkedSide);
    changes.y = std::min(ParkedAt, -shownHeight_ - ParkedSide);
    XConfigureWindow(display_, window_, CWX | CWY, &changes);
    SetShape(twoPixels);
    box_ = {};
    parked_ = true;
}

}  // namespace x11
