/*
 * Draws the disc by inverting root pixels with one graphics context, whose function is
 * exclusive-or. Drawn adds an ellipse as it comes, while Invert goes over a whole mask, once to
 * show it and once more to take it away. The server reports errors later than the call that caused
 * them, so both ask Refused first and draw no more once an error has come in. Between calls the
 * context stays clipped to the monitor.
 */
#include "backends/x11/modes/RootXorMode.h"

#include <array>
#include <utility>

#include "backends/x11/connection/XErrors.h"
#include "backends/x11/modes/InvertingPixel.h"
#include "backends/x11/Texts.h"
#include "platform/SysUtils.h"

namespace x11 {
namespace {

constexpr int FullCircle = 360 * 64;  // XFillArc's angles are in 64ths of a degree

}  // namespace

RootXorMode::RootXorMode(Display* display, const MonitorArea& monitor, overlay::ShowerFailed failed)
    : display_(display), root_(DefaultRootWindow(display)), monitor_(monitor), failed_(std::move(failed)), refused_(display) {
    const int screen = DefaultScreen(display);
    XGCValues values{};
    values.function = GXxor;
    // With a pixel of 0xFFFFFF, 0x123456 turns into 0xEDCBA9, and the same drawing again brings
    // 0x123456 back.
    values.foreground = InvertingPixel(DefaultVisual(display, screen), DefaultDepth(display, screen));
    // Without this the server would clip the drawing to the parts of the root that no window
    // covers.
    values.subwindow_mode = IncludeInferiors;
    values.graphics_exposures = False;
    ErrorWatch made(display);
    // Xlib's half of a GC exists even when the server refused its own.
    gc_ = OwnedGc(XCreateGC(display, root_, GCFunction | GCForeground | GCSubwindowMode | GCGraphicsExposures, &values),
                  {display});
    if (const std::uint8_t error = made.Finish(); error != Success || !gc_) {
        // A context missing without an X error is reported as BadAlloc.
        throw platform::EOSError(error != Success ? error : BadAlloc);
    }
    refused_.Watch(XGContextFromGC(gc_.get()));
    ClipToMonitor();
}

bool RootXorMode::Refused() {
    // told_ stays set, so every later call returns true without calling failed_ again.
    if (refused_.First() && !told_) {
        told_ = true;
        failed_(texts::CannotDraw + ErrorText(display_, *refused_.First()));
    }
    return told_;
}

void RootXorMode::ClipToMonitor() {
    XRectangle primary{static_cast<short>(monitor_.X), static_cast<short>(monitor_.Y),
                       static_cast<unsigned short>(monitor_.Width), static_cast<unsigned short>(monitor_.Height)};
    XSetClipRectangles(display_, gc_.get(), 0, 0, &primary, 1, Unsorted);
}

void RootXorMode::Drawn(const mask::Box& ellipse) {
    if (Refused()) {
        return;
    }
    XFillArc(display_, root_, gc_.get(), ellipse.Left, ellipse.Top, static_cast<unsigned>(ellipse.Width()),
             static_cast<unsigned>(ellipse.Height()), 0, FullCircle);
}

void RootXorMode::Invert(const mask::InversionMask& mask) {
    if (Refused()) {
        return;
    }
    // The mask's pixels lie where they were drawn, on whatever monitor was
    // the primary then.
    XSetClipMask(display_, gc_.get(), None);
    // Runs go out in batches of up to 256 rectangles, which saves a request for each run.
    std::array<XRectangle, 256> batch{};
    std::size_t count = 0;
    const auto send = [&] {
        XFillRectangles(display_, root_, gc_.get(), batch.data(), static_cast<int>(count));
        count = 0;
    };
    mask.Runs(mask.Bounds(), [&](int y, int left, int right) {
        // right lies one past the run: left 10 and right 14 give a rectangle 4 wide and 1 high.
        batch[count++] = {static_cast<short>(left), static_cast<short>(y), static_cast<unsigned short>(right - left), 1};
        if (count == batch.size()) {
            send();
        }
    });
    // The rest after the last full batch; an empty mask sends nothing.
    if (count != 0) {
        send();
    }
    // Drawn relies on this clip, which was lifted above for the mask.
    ClipToMonitor();
}

}  // namespace x11
