#pragma once

namespace x11 {

// The resolution the desktop asks every toolkit to draw at: the Xft.dpi line
// of a resource string (as XResourceManagerString gives it). 96 when it is
// not there, not a number, or not a finite value a screen can have
// (MinimumDpi .. MaximumDpi).
double XftDpi(const char* resources);

inline constexpr double StandardDpi = 96.0;
inline constexpr double MinimumDpi = 48.0;
inline constexpr double MaximumDpi = 960.0;

// A width and a height in pixels.
struct PixelSize {
    int Width = 0;
    int Height = 0;
};

// Converts sizes given for a design resolution to the display's. A window of
// the design's size grows with the resolution only as far as the monitor it
// opens on; a monitor too small even for the design's size gets that size.
class DisplayScale {
public:
    DisplayScale(double dpi, int designPixelsPerInch, PixelSize design, PixelSize monitor);

    // Rounded to the nearest pixel.
    int operator()(int designPixels) const;

private:
    double factor_;
};

}  // namespace x11
