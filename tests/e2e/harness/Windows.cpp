/*
 * Finds, measures and moves windows through plain Xlib calls. The searches by title walk the whole
 * window tree and keep only viewable windows that hold no managed client, so a window manager's
 * frame is not taken for the window it wraps; WaitForWindow polls that search. Overlays are sought
 * apart, among the root's direct children, by class and override-redirect. Positions are given in
 * root coordinates, which InClient then uses to place a point of the program's design.
 */
#include "harness/Windows.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <functional>
#include <stdexcept>
#include <thread>

#include "harness/Eventually.h"

namespace e2e {
namespace {

// Asks for zero bytes of the property: the type alone tells, as it is None for a property the
// window lacks. Xlib may still allocate a buffer for an empty answer, hence the XFree.
bool HasWmState(Display* display, Window window) {
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool has = XGetWindowProperty(display, window, wmState, 0, 0, False, AnyPropertyType, &type, &format,
                                        &count, &after, &data) == Success &&
                     type != None;
    if (data != nullptr) {
        XFree(data);
    }
    return has;
}

// Visits window and all beneath it, each with whether it holds a client of
// the window manager (a window carrying WM_STATE) further down; gives
// whether window is or holds one.
bool ForEachWindow(Display* display, Window window, const std::function<void(Window, bool)>& visit) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<Window> all;
    // A window whose tree can't be read counts as one without children. The list is copied and
    // freed before the recursion, so no Xlib memory is held while going down.
    if (XQueryTree(display, window, &root, &parent, &children, &count) != 0) {
        all.assign(children, children + count);
        if (children != nullptr) {
            XFree(children);
        }
    }
    bool holdsClient = false;
    for (const Window child : all) {
        // The recursive call stands left of the ||, or the first child holding a client would keep
        // its later siblings from being visited.
        holdsClient = ForEachWindow(display, child, visit) || holdsClient;
    }
    // Visited after its children, when it is known whether one of them holds a client. With root,
    // frame and client nested, the client is visited with false, then the frame and the root with
    // true.
    visit(window, holdsClient);
    return holdsClient || HasWmState(display, window);
}

std::optional<std::string> WindowName(Display* display, Window window) {
    char* name = nullptr;
    if (XFetchName(display, window, &name) == 0 || name == nullptr) {
        return std::nullopt;
    }
    std::string text = name;
    XFree(name);
    return text;
}

}  // namespace

std::vector<std::pair<Window, std::string>> ViewableNamedWindows(const XConnection& x) {
    std::vector<std::pair<Window, std::string>> found;
    // A frame holds its client. mutter 44 and later draw frames in a client
    // of their own, which names each frame as its client is named.
    ForEachWindow(x.Get(), x.Root(), [&](Window window, bool holdsClient) {
        // A frame and its client may both be named "Streicher"; only the client passes here, so a
        // search by title finds one window, not two.
        if (window == x.Root() || holdsClient || !WindowIsViewable(x, window)) {
            return;
        }
        if (auto name = WindowName(x.Get(), window)) {
            found.emplace_back(window, *name);
        }
    });
    return found;
}

std::vector<Window> ViewableWindowsNamed(const XConnection& x, const std::string& title) {
    std::vector<Window> found;
    for (const auto& [window, name] : ViewableNamedWindows(x)) {
        if (name == title) {
            found.push_back(window);
        }
    }
    return found;
}

// Waits for exactly one match: two windows of that title keep it waiting just as none does. found
// is refilled on each look, so the message gives the count of the last one.
Window WaitForWindow(const XConnection& x, const std::string& title, std::chrono::milliseconds timeout) {
    std::vector<Window> found;
    if (!Eventually([&] { return (found = ViewableWindowsNamed(x, title)).size() == 1; }, timeout,
                    std::chrono::milliseconds(3))) {
        throw std::runtime_error("no single viewable window \"" + title + "\" after " +
                                 std::to_string(timeout.count()) + " ms (found " + std::to_string(found.size()) + ")");
    }
    return found.front();
}

// XQueryTree lists children from the bottom of the stack to the top, and the result keeps that
// order, which ProgramOverlay relies on.
std::vector<Window> ProgramOverlays(const XConnection& x) {
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    XQueryTree(x.Get(), x.Root(), &root, &parent, &children, &count);
    std::vector<Window> found;
    for (unsigned i = 0; i < count; ++i) {
        XClassHint hint{};
        if (XGetClassHint(x.Get(), children[i], &hint) != 0) {
            XWindowAttributes attributes{};
            XGetWindowAttributes(x.Get(), children[i], &attributes);
            // The class alone isn't enough, as a program's ordinary windows can carry it too;
            // override-redirect marks those that bypass the window manager.
            if (std::string(hint.res_name) == "streicher" && attributes.override_redirect) {
                found.push_back(children[i]);
            }
            // Xlib allocates both strings for each hint it finds, so they are freed whether or not
            // the window matched.
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

std::optional<Window> ProgramOverlay(const XConnection& x) {
    const std::vector<Window> overlays = ProgramOverlays(x);
    // The last one is the topmost in the stack.
    return overlays.empty() ? std::nullopt : std::optional<Window>(overlays.back());
}

// IsViewable also asks that all ancestors be mapped, so a mapped window inside an unmapped frame
// gives false, as does one whose attributes can't be read.
bool WindowIsViewable(const XConnection& x, Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(x.Get(), window, &attributes) != 0 && attributes.map_state == IsViewable;
}

Rect ClientRect(const XConnection& x, Window window) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(x.Get(), window, &attributes) == 0) {
        throw std::runtime_error("the window is gone");
    }
    int left = 0, top = 0;
    Window child = 0;
    // The attributes give a position relative to the parent, which may be a frame, so the window's
    // own 0,0 is translated to the root instead. A 168 wide window with its corner at 100,50 spans
    // 100 to 268.
    XTranslateCoordinates(x.Get(), window, x.Root(), 0, 0, &left, &top, &child);
    return {left, top, left + attributes.width, top + attributes.height};
}

// Nullopt means the property is absent; one that is there but not of format 32 gives an empty
// list. The length is counted in 32-bit units, so 1 << 20 reads up to 4 MiB, and anything beyond
// that is left out.
std::optional<std::vector<long>> LongProperty(const XConnection& x, Window window, const char* name) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x.Get(), window, x.Intern(name), 0, 1 << 20, False, AnyPropertyType, &type, &format,
                           &count, &after, &data) != Success ||
        type == None) {
        return std::nullopt;
    }
    std::vector<long> items;
    if (format == 32) {
        // Format 32 data comes as an array of long, even where long has 64 bits.
        const long* values = reinterpret_cast<const long*>(data);
        items.assign(values, values + count);
    }
    XFree(data);
    return items;
}

// Asks the window to close, as a title bar's button would, and doesn't wait for it to do so.
void SendDeleteWindow(const XConnection& x, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = x.Intern("WM_PROTOCOLS");
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(x.Intern("WM_DELETE_WINDOW"));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server sends the event to the client that created the window.
    XSendEvent(x.Get(), window, False, NoEventMask, &event);
    x.Sync();
}

// A window manager may take the request up later or change it, so a caller that needs the new
// place has to look at ClientRect.
void MoveWindow(const XConnection& x, Window window, Point topLeft) {
    XMoveWindow(x.Get(), window, topLeft.X, topLeft.Y);
    x.Sync();
}

// Override-redirect keeps the window manager from framing, moving or tiling the window, so it
// stands exactly at area. The server paints the colour as background, with no drawing needed here.
// The destructor still uses the connection, which therefore has to outlast this object.
OwnWindow::OwnWindow(const XConnection& x, Rect area, std::uint32_t colour) : x_(x) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = colour;
    window_ = XCreateWindow(x.Get(), x.Root(), area.Left, area.Top, static_cast<unsigned>(area.Width()),
                            static_cast<unsigned>(area.Height()), 0, CopyFromParent, InputOutput, CopyFromParent,
                            CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(x.Get(), window_);
    x.Sync();
}

OwnWindow::~OwnWindow() {
    XDestroyWindow(x_.Get(), window_);
    XSync(x_.Get(), False);
}

// Both axes scale by the width, so the design keeps its proportions whatever the client's height.
// For a client at 100,50 that is 336 wide, design point 84,20 gives 268,90. Multiplying before
// dividing keeps the fraction until the end: at width 252, 21 gives 31, not 21.
Point InClient(const Rect& client, Point design) {
    constexpr int DesignClientWidth = 168;
    return {client.Left + design.X * client.Width() / DesignClientWidth,
            client.Top + design.Y * client.Width() / DesignClientWidth};
}

}  // namespace e2e
