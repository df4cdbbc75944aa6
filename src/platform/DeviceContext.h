#pragma once

namespace platform {

struct TPen;
struct TBrush;

// A surface to draw on, supplied by a backend.
class DeviceContext {
public:
    DeviceContext() = default;
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;
    virtual ~DeviceContext() = default;

    // Makes pen and brush the tools of every later drawing call.
    virtual void SelectTools(const TPen& pen, const TBrush& brush) = 0;
    // The ellipse inscribed in [left, right) x [top, bottom): the interior in
    // the brush, the one-pixel outline in the pen, each with the pen's mix.
    virtual void Ellipse(int left, int top, int right, int bottom) = 0;
};

using HDC = DeviceContext*;
class NativeWindow;
using HWND = NativeWindow*;

// The device context of a window; for the null window, of the whole primary
// screen, in its coordinates and drawing over every window. Null on failure,
// with the reason left as the last OS error.
HDC GetDC(HWND window);
// Gives back a context from GetDC. 1 when released; anything else is a failure,
// with the reason left as the last OS error.
int ReleaseDC(HWND window, HDC dc);

}  // namespace platform
