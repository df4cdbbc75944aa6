/*
 * Works out how much larger than designed a window is drawn: XftDpi reads the resolution from the
 * X resources, and DisplayScale turns it into a factor limited by the monitor.
 */
#include "backends/x11/window/DisplayScale.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <type_traits>

namespace x11 {

double XftDpi(const char* resources) {
    if (resources == nullptr) {
        return StandardDpi;
    }
    XrmInitialize();
    const std::unique_ptr<std::remove_pointer_t<XrmDatabase>, decltype(&XrmDestroyDatabase)> database(
        XrmGetStringDatabase(resources), XrmDestroyDatabase);
    char* type = nullptr;
    XrmValue value{};
    if (!database || !XrmGetResource(database.get(), "Xft.dpi", "Xft.Dpi", &type, &value) ||
        value.addr == nullptr) {
        return StandardDpi;
    }
    char* end = nullptr;
    // value.addr points into the database, so it is parsed while that lives.
    const double dpi = std::strtod(value.addr, &end);
    // The comparisons are false for NaN as well.
    const bool sane = end != value.addr && dpi >= MinimumDpi && dpi <= MaximumDpi;
    return sane ? dpi : StandardDpi;
}

DisplayScale::DisplayScale(double dpi, int designPixelsPerInch, PixelSize design, PixelSize monitor)
    : factor_(dpi / designPixelsPerInch) {
    // Without a design size there is nothing to fit, and the division below would be by zero.
    if (design.Width <= 0 || design.Height <= 0) {
        return;
    }
    const double fits = std::min(static_cast<double>(monitor.Width) / design.Width,
                                 static_cast<double>(monitor.Height) / design.Height);
    if (factor_ > fits) {
        // Shrinks to fit, but not below 1: factor 2 becomes 1.6 where 1.6 fits, and 1 where only
        // 0.8 fits. A factor already below 1 stays.
        factor_ = std::max(fits, std::min(factor_, 1.0));
    }
}

int DisplayScale::operator()(int designPixels) const {
    return static_cast<int>(std::lround(designPixels * factor_));
}

}  // namespace x11
