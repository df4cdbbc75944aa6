#pragma once

#include <X11/Xlib.h>

#include "backends/mask/InversionMask.h"
#include "backends/x11/launch/PrimaryMonitor.h"

namespace x11 {

// Inverts pixels straight on the root window, through every window on it.
class RootPainter {
public:
    // Throws EOSError with the X error when the server refuses its graphics contexts.
    explicit RootPainter(Display* display);
    RootPainter(const RootPainter&) = delete;
    RootPainter& operator=(const RootPainter&) = delete;
    ~RootPainter();

    // Ellipses are clipped to the monitor.
    void ClipTo(const MonitorArea& monitor);
    void Ellipse(int left, int top, int right, int bottom);
    // Inverts the pixels the mask holds, wherever they are.
    void Invert(const mask::InversionMask& mask);

    // Frees what it holds; the caller catches the X errors.
    void Free();

private:

    Display* display_;
    Window root_;
    GC gc_ = nullptr;
    MonitorArea monitor_;
};

}  // namespace x11
