// The whole screen as a device context: the root window, drawn on through
// every window on it, in the coordinates of the primary monitor.
#include <X11/Xlib.h>

#include <memory>

#include "backends/x11/Display.h"
#include "backends/x11/ErrorTrap.h"
#include "backends/x11/OSError.h"
#include "backends/x11/PrimaryMonitor.h"
#include "platform/Backend.h"
#include "platform/ContextRegistry.h"
#include "platform/Graphics.h"

namespace x11 {
namespace {

constexpr int FullCircle = 360 * 64;  // XFillArc's angles are in 64ths of a degree

// One colour channel placed in the visual's mask for it, scaled to its width.
unsigned long Channel(std::uint8_t value, unsigned long mask) {
    if (mask == 0) {
        return 0;
    }
    int shift = 0;
    while (((mask >> shift) & 1) == 0) {
        ++shift;
    }
    const unsigned long maximum = mask >> shift;
    return ((value * maximum + 127) / 255) << shift;
}

unsigned long PixelOf(const Visual* visual, platform::TColor color) {
    return Channel(color.Red, visual->red_mask) | Channel(color.Green, visual->green_mask) |
           Channel(color.Blue, visual->blue_mask);
}

class ScreenContext : public platform::DeviceContext {
public:
    ScreenContext(Display* display, GC gc, MonitorArea monitor)
        : display_(display),
          root_(DefaultRootWindow(display)),
          visual_(DefaultVisual(display, DefaultScreen(display))),
          gc_(gc),
          monitor_(monitor) {}

    Display* Connection() const { return display_; }
    GC Gc() const { return gc_; }

    void SelectTools(const platform::TPen& pen, const platform::TBrush& brush) override {
        const bool exclusiveOr = pen.Mode == platform::TPenMode::pmXor;
        XSetFunction(display_, gc_, exclusiveOr ? GXxor : GXcopy);
        fillPixel_ = PixelOf(visual_, brush.Color);
        outlinePixel_ = PixelOf(visual_, pen.Color);
        fill_ = brush.Style == platform::TBrushStyle::bsSolid;
        // Under XOR a black pen changes no pixel, so its outline is not sent.
        outline_ = !exclusiveOr || outlinePixel_ != 0;
    }

    void Ellipse(int left, int top, int right, int bottom) override {
        if (right <= left || bottom <= top) {
            return;
        }
        const int x = left + monitor_.X;
        const int y = top + monitor_.Y;
        const auto width = static_cast<unsigned>(right - left);
        const auto height = static_cast<unsigned>(bottom - top);
        if (fill_) {
            XSetForeground(display_, gc_, fillPixel_);
            XFillArc(display_, root_, gc_, x, y, width, height, 0, FullCircle);
        }
        if (outline_) {
            XSetForeground(display_, gc_, outlinePixel_);
            XDrawArc(display_, root_, gc_, x, y, width - 1, height - 1, 0, FullCircle);
        }
    }

private:
    Display* display_;
    Window root_;
    const Visual* visual_;
    GC gc_;
    MonitorArea monitor_;
    unsigned long fillPixel_ = 0;
    unsigned long outlinePixel_ = 0;
    bool fill_ = false;
    bool outline_ = false;
};

platform::ContextRegistry<ScreenContext>& HandedOut() {
    static platform::ContextRegistry<ScreenContext> contexts;
    return contexts;
}

}  // namespace
}  // namespace x11

namespace platform::backend {

HDC GetDC(HWND window) {
    Display* display = x11::TheDisplay();
    if (window != nullptr) {
        // Only the whole screen's context is ever asked for.
        x11::SetLastOSError(BadWindow);
        return nullptr;
    }
    x11::ErrorTrap trap(display);
    const x11::MonitorArea monitor = x11::PrimaryMonitor(display);
    XGCValues values{};
    values.subwindow_mode = IncludeInferiors;
    values.graphics_exposures = False;
    GC gc = XCreateGC(display, DefaultRootWindow(display), GCSubwindowMode | GCGraphicsExposures, &values);
    if (gc != nullptr) {
        // The screen is the primary monitor: a disc at its edge is clipped
        // there and does not spill onto the monitor beside it.
        XRectangle primary{static_cast<short>(monitor.X), static_cast<short>(monitor.Y),
                           static_cast<unsigned short>(monitor.Width), static_cast<unsigned short>(monitor.Height)};
        XSetClipRectangles(display, gc, 0, 0, &primary, 1, Unsorted);
    }
    const std::uint8_t error = trap.Finish();
    if (gc == nullptr) {
        x11::SetLastOSError(BadAlloc);
        return nullptr;
    }
    if (error != Success) {
        // Xlib's half of the GC exists even when the server refused its own;
        // freeing it can only fail the same way, which is already the report.
        x11::ErrorTrap cleanup(display);
        XFreeGC(display, gc);
        cleanup.Finish();
        x11::SetLastOSError(error);
        return nullptr;
    }
    return x11::HandedOut().Add(std::make_unique<x11::ScreenContext>(display, gc, monitor));
}

int ReleaseDC(HWND window, HDC dc) {
    const x11::ScreenContext* context = x11::HandedOut().Find(dc);
    if (window != nullptr || context == nullptr) {
        x11::SetLastOSError(BadGC);
        return 0;
    }
    x11::ErrorTrap trap(context->Connection());
    XFreeGC(context->Connection(), context->Gc());
    const std::uint8_t error = trap.Finish();
    // The context goes either way: its GC is freed or the server refused it.
    x11::HandedOut().Remove(dc);
    if (error != Success) {
        x11::SetLastOSError(error);
        return 0;
    }
    return 1;
}

}  // namespace platform::backend
