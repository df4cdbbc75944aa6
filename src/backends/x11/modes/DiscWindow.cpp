#include "backends/x11/modes/DiscWindow.h"

#include <X11/Xatom.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "backends/x11/connection/XErrors.h"
#include "platform/SysUtils.h"

namespace x11 {
namespace {

// Beside the screen, where a parked window shows nothing.
constexpr int ParkedAt = -16;
constexpr int ParkedSide = 4;
// The shape of a window that shows nothing. Not an empty one: mutter, muffin
// and compiz take that for no shape at all and show or shade the whole window.
const std::vector<XRectangle> TwoPixels = {{0, 0, 1, 1}, {2, 2, 1, 1}};
// The shape of a window whose pixels carry the disc's form in their alpha:
// all of it but its top right pixel. Not one rectangle: compiz shades an
// undecorated window of one rectangle round it, and spares a shaped one.
std::vector<XRectangle> Frame(int width, int height) {
    return {{0, 0, static_cast<unsigned short>(width - 1), 1},
            {0, 1, static_cast<unsigned short>(width), static_cast<unsigned short>(height - 1)}};
}
// The picture's smallest side: a disc's box fits without growing it.
constexpr int PictureSide = 64;

void SetCardinal(Display* display, Window window, const char* property, unsigned long value) {
    XChangeProperty(display, window, XInternAtom(display, property, False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
}

// What each compositor reads to leave a picture of the screen beneath as it
// is: no shadow, no fading, and no taking it off the compositor's hands.
void AskForNoDecoration(Display* display, Window window) {
    // picom's and compton's default rules and marco's shadows spare a
    // drag-and-drop icon (marco's window type check in its xrender
    // compositor; picom's wintype defaults give it no shadow).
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

// A property of window, its items' bytes as Xlib hands them (a long for
// each item of format 32), where it is of the type and format asked for;
// none where it is not, or the window is gone.
std::optional<std::string> Property(Display* display, Window window, const char* name, Atom type, int format,
                                    long length) {
    Atom got = None;
    int gotFormat = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const ErrorWatch mayBeGone(display);
    const int read = XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, length, False, type,
                                        &got, &gotFormat, &items, &after, &data);
    const XMemory<unsigned char> owned(data);
    if (read != Success || got != type || gotFormat != format) {
        return std::nullopt;
    }
    const std::size_t itemBytes = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
    return std::string(reinterpret_cast<const char*>(data), items * itemBytes);
}

// What the window manager that says it runs (_NET_SUPPORTING_WM_CHECK)
// calls itself; none where no one says so.
std::optional<std::string> WindowManagerName(Display* display) {
    const auto check = Property(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 32, 1);
    if (!check || check->size() != sizeof(long)) {
        return std::nullopt;
    }
    unsigned long window = 0;
    std::memcpy(&window, check->data(), sizeof window);
    return Property(display, static_cast<Window>(window), "_NET_WM_NAME", XInternAtom(display, "UTF8_STRING", False),
                    8, 64);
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
        // KWin 5.27 at times composites such a window as opaque, black
        // where it should be clear: there the shape keeps the disc's form.
        chosen.FormInAlpha = WindowManagerName(display) != "KWin";
    } else {
        chosen.Kind = DefaultVisual(display, screen);
        chosen.Depth = DefaultDepth(display, screen);
    }
    ErrorWatch made(display);
    chosen.Colours =
        OwnedColormap(XCreateColormap(display, DefaultRootWindow(display), chosen.Kind, AllocNone), {display});
    if (const std::uint8_t error = made.Finish(); error != Success) {
        throw platform::EOSError(error);
    }
    return chosen;
}

Stacking CompositorStacking(Display* display) {
    // mutter under its own name and as GNOME Shell; muffin, and Cinnamon
    // with it, as "Mutter (Muffin)".
    const std::optional<std::string> name = WindowManagerName(display);
    return name && (name->starts_with("Mutter") || *name == "GNOME Shell") ? Stacking::AsMapped
                                                                             : Stacking::AsTheServer;
}

DiscWindow::DiscWindow(Display* display, const OverlayVisual& visual, Stacking stacking,
                       std::optional<mask::Box> fixed)
    : display_(display), visual_(visual), fixed_(fixed), remaps_(stacking == Stacking::AsMapped && !fixed) {
    int shapeErrors = 0;
    XShapeQueryExtension(display_, &shapeEvent_, &shapeErrors);
    Make();
}

void DiscWindow::Make() {
    ErrorWatch made(display_);
    window_.reset();
    const mask::Box at = fixed_.value_or(mask::Box{ParkedAt, ParkedAt, ParkedAt + ParkedSide, ParkedAt + ParkedSide});
    Grow(std::max({pictureWidth_, PictureSide, at.Width()}), std::max({pictureHeight_, PictureSide, at.Height()}));
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    // The server paints every pixel the shape uncovers from the picture at
    // once, before anyone can see the spot without it.
    attributes.background_pixmap = picture_.get().Value;
    attributes.border_pixel = 0;
    attributes.colormap = visual_.Colours.get().Value;
    attributes.event_mask = StructureNotifyMask;
    shownWidth_ = at.Width();
    shownHeight_ = at.Height();
    window_ = OwnedWindow(XCreateWindow(display_, DefaultRootWindow(display_), at.Left, at.Top,
                                        static_cast<unsigned>(at.Width()), static_cast<unsigned>(at.Height()), 0,
                                        visual_.Depth, InputOutput, visual_.Kind,
                                        CWOverrideRedirect | CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask,
                                        &attributes),
                          {display_});
    gone_ = unmapped_ = lowered_ = reshaped_ = overlaid_ = false;
    mapped_ = false;
    unmapsOnTheirWay_ = 0;
    shapesOnTheirWay_.clear();
    concealed_ = false;
    XShapeSelectInput(display_, Id(), ShapeNotifyMask);
    // Nothing is hit, ever: presses go to whatever lies beneath.
    XShapeCombineRectangles(display_, Id(), ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    AskForNoDecoration(display_, Id());
    Park();
    if (!remaps_) {
        // Mapped once, beside the screen or showing nothing: compositors
        // that fade windows in fade this one where it shows nothing.
        XMapRaised(display_, Id());
        mapped_ = true;
    }
    if (const std::uint8_t error = made.Finish(); error != Success) {
        window_.reset();
        picture_.reset();
        gc_.reset();
        pictureWidth_ = pictureHeight_ = 0;
        throw platform::EOSError(error);
    }
}

void DiscWindow::Grow(int width, int height) {
    if (width <= pictureWidth_ && height <= pictureHeight_ && picture_) {
        return;
    }
    const int newWidth = std::max(width, pictureWidth_);
    const int newHeight = std::max(height, pictureHeight_);
    OwnedPixmap grown(XCreatePixmap(display_, DefaultRootWindow(display_), static_cast<unsigned>(newWidth),
                                    static_cast<unsigned>(newHeight), static_cast<unsigned>(visual_.Depth)),
                      {display_});
    if (!gc_) {
        gc_ = OwnedGc(XCreateGC(display_, grown.get().Value, 0, nullptr), {display_});
    }
    // Nothing where nothing was drawn yet: with alpha, fully transparent.
    XFillRectangle(display_, grown.get().Value, gc_.get(), 0, 0, static_cast<unsigned>(newWidth),
                   static_cast<unsigned>(newHeight));
    if (window_) {
        const ErrorWatch mayBeGone(display_);
        XSetWindowBackgroundPixmap(display_, Id(), grown.get().Value);
    }
    picture_ = std::move(grown);
    pictureWidth_ = newWidth;
    pictureHeight_ = newHeight;
}

bool DiscWindow::Saw(const XEvent& event) {
    if (!window_ || event.xany.window != Id()) {
        return false;
    }
    switch (event.type) {
    case DestroyNotify:
        gone_ = gone_ || event.xdestroywindow.window == Id();
        break;
    case UnmapNotify:
        if (event.xunmap.window != Id()) {
            break;
        }
        // The program's own unmaps come back in order, before any of
        // another client's that follows them.
        if (unmapsOnTheirWay_ > 0) {
            --unmapsOnTheirWay_;
        } else {
            unmapped_ = true;
            mapped_ = false;
        }
        break;
    case ConfigureNotify:
        // At the bottom of the stack: lowered by someone.
        lowered_ = lowered_ || (event.xconfigure.window == Id() && event.xconfigure.above == None);
        break;
    default:
        if (shapeEvent_ != 0 && event.type == shapeEvent_ + ShapeNotify) {
            const auto& shape = reinterpret_cast<const XShapeEvent&>(event);
            if (shape.kind == ShapeBounding) {
                const mask::Box extents{shape.x, shape.y, shape.x + static_cast<int>(shape.width),
                                        shape.y + static_cast<int>(shape.height)};
                // The program's own changes come back in order, with the extents they set.
                if (!shapesOnTheirWay_.empty() && shapesOnTheirWay_.front() == extents) {
                    shapesOnTheirWay_.pop_front();
                } else {
                    reshaped_ = true;
                    shapesOnTheirWay_.clear();
                }
            }
        }
        break;
    }
    return true;
}

void DiscWindow::Undo() {
    if (gone_) {
        // Gone with its XID: the new window takes over.
        window_.release();
        Make();
        return;
    }
    if (unmapped_ && !remaps_) {
        const ErrorWatch mayBeGone(display_);
        XMapRaised(display_, Id());
        mapped_ = true;
    }
    if (reshaped_) {
        // Whatever shape it has now, the next one is set.
        concealed_ = false;
        framed_ = false;
    }
    unmapped_ = lowered_ = reshaped_ = false;
}

void DiscWindow::SetShape(const std::vector<XRectangle>& shape) {
    mask::Box extents;
    for (const XRectangle& r : shape) {
        extents = extents.United({r.x, r.y, r.x + r.width, r.y + r.height});
    }
    shapesOnTheirWay_.push_back(extents);
    // One request for the whole shape, so that no compositor ever sees half of it.
    XShapeCombineRectangles(display_, Id(), ShapeBounding, 0, 0, const_cast<XRectangle*>(shape.data()),
                            static_cast<int>(shape.size()), ShapeSet, YXBanded);
}

bool DiscWindow::Holds(const mask::Box& box) const {
    return !parked_ && !gone_ && !overlaid_ && place_.Intersected(box) == box;
}

void DiscWindow::Overlaid() {
    overlaid_ = remaps_ && mapped_;
}

void DiscWindow::ComeUp() {
    if (mapped_) {
        return;
    }
    const ErrorWatch mayBeGone(display_);
    // Above all, in the compositor too, as the newest window mapped.
    XMapRaised(display_, Id());
    mapped_ = true;
    overlaid_ = false;
}

void DiscWindow::Place(const mask::Box& box) {
    Conceal();
    parked_ = false;
    if (fixed_) {
        place_ = *fixed_;
        return;
    }
    place_ = {box.Left - box.Width(), box.Top - box.Height(), box.Right + box.Width(), box.Bottom + box.Height()};
    Grow(place_.Width(), place_.Height());
    const ErrorWatch mayBeGone(display_);
    // A window that moves takes its old pixels along: it moves showing
    // nothing, and its shape then uncovers the new picture at once.
    XWindowChanges changes{};
    changes.x = place_.Left;
    changes.y = place_.Top;
    changes.width = place_.Width();
    changes.height = place_.Height();
    XConfigureWindow(display_, Id(), CWX | CWY | CWWidth | CWHeight, &changes);
    shownWidth_ = place_.Width();
    shownHeight_ = place_.Height();
}

void DiscWindow::Show(const mask::Box& box, XImage* image, const std::vector<XRectangle>& shape) {
    if (Harmed()) {
        Undo();
    }
    if (!Holds(box)) {
        Place(box);
    }
    if (visual_.FormInAlpha) {
        ShowInAlpha(box, image);
        return;
    }
    const int x = box.Left - place_.Left;
    const int y = box.Top - place_.Top;
    XPutImage(display_, picture_.get().Value, gc_.get(), image, 0, 0, x, y, static_cast<unsigned>(box.Width()),
              static_cast<unsigned>(box.Height()));
    // Another client may destroy the window at any time; what was on its way
    // to it by then fails, and that failure is undone at the next Show.
    const ErrorWatch mayBeGone(display_);
    // Above whatever was mapped or raised since.
    XRaiseWindow(display_, Id());
    // The shape paints what it uncovers from the picture in the same step;
    // where it stays, the picture is painted anew.
    shape_.clear();
    for (const XRectangle& r : shape) {
        shape_.push_back({static_cast<short>(r.x + x), static_cast<short>(r.y + y), r.width, r.height});
    }
    SetShape(shape_);
    concealed_ = false;
    XClearArea(display_, Id(), x, y, static_cast<unsigned>(box.Width()), static_cast<unsigned>(box.Height()), False);
    box_ = box;
    ComeUp();
}

void DiscWindow::ShowInAlpha(const mask::Box& box, XImage* image) {
    // Only the pixels change while the disc stays within the window: a
    // compositor takes a new shape for a new window size, and makes its
    // picture of the window anew (picom), which costs it and the server
    // several times what the disc's pixels do.
    mask::Box cleared = box.United(box_);
    if (!framed_) {
        // Newly placed, or reshaped by another client: nothing of what the
        // picture held before shows.
        cleared = place_;
    }
    const mask::Box old = framed_ ? box_ : cleared;
    if (!old.Empty()) {
        XFillRectangle(display_, picture_.get().Value, gc_.get(), old.Left - place_.Left, old.Top - place_.Top,
                       static_cast<unsigned>(old.Width()), static_cast<unsigned>(old.Height()));
    }
    XPutImage(display_, picture_.get().Value, gc_.get(), image, 0, 0, box.Left - place_.Left, box.Top - place_.Top,
              static_cast<unsigned>(box.Width()), static_cast<unsigned>(box.Height()));
    const ErrorWatch mayBeGone(display_);
    // Above whatever was mapped or raised since.
    XRaiseWindow(display_, Id());
    if (!framed_) {
        SetShape(Frame(place_.Width(), place_.Height()));
        framed_ = true;
        concealed_ = false;
    }
    // One request paints the old disc's pixels clear and the new one's from
    // the picture, so no compositor sees the one without the other.
    XClearArea(display_, Id(), cleared.Left - place_.Left, cleared.Top - place_.Top,
               static_cast<unsigned>(cleared.Width()), static_cast<unsigned>(cleared.Height()), False);
    box_ = box;
    ComeUp();
}

void DiscWindow::Conceal() {
    if (!concealed_) {
        const ErrorWatch mayBeGone(display_);
        SetShape(TwoPixels);
        concealed_ = true;
        framed_ = false;
    }
    box_ = {};
}

void DiscWindow::Raise() {
    const ErrorWatch mayBeGone(display_);
    XRaiseWindow(display_, Id());
}

void DiscWindow::Park() {
    if (Harmed()) {
        Undo();
    }
    parked_ = true;
    if (fixed_) {
        // It stays where it stands, and the two pixels it shows show nothing.
        for (const XRectangle& r : TwoPixels) {
            XFillRectangle(display_, picture_.get().Value, gc_.get(), r.x, r.y, r.width, r.height);
        }
        Conceal();
        const ErrorWatch mayBeGone(display_);
        for (const XRectangle& r : TwoPixels) {
            XClearArea(display_, Id(), r.x, r.y, r.width, r.height, False);
        }
        return;
    }
    Conceal();
    const ErrorWatch mayBeGone(display_);
    place_ = {};
    if (remaps_) {
        // Mapped afresh when it shows again, above every window mapped meanwhile.
        if (mapped_) {
            XUnmapWindow(display_, Id());
            ++unmapsOnTheirWay_;
            mapped_ = false;
        }
        return;
    }
    // Its size stays: compositors make a window's picture anew when it
    // changes size, and may show the new one empty for a frame.
    XWindowChanges changes{};
    changes.x = std::min(ParkedAt, -shownWidth_ - ParkedSide);
    changes.y = std::min(ParkedAt, -shownHeight_ - ParkedSide);
    XConfigureWindow(display_, Id(), CWX | CWY, &changes);
}

}  // namespace x11
