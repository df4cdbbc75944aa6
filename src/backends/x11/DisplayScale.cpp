/*
 * Turns design pixels into display pixels: the constructor reads the display's dpi once and keeps
 * its ratio to the design's, and each conversion multiplies by that and rounds.
 */
#include "backends/x11/DisplayScale.h"

#include <X11/Xresource.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <type_traits>

namespace x11 {
namespace {

constexpr double StandardDpi = 96.0;

double XftDpi(Display* display) {
    // The resources as the server held them when the connection was opened.
    const char* resources = XResourceManagerString(display);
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
    // Text that does not start with a number gives 0 here, so it falls back to 96 like a missing
    // resource.
    const double dpi = std::strtod(value.addr, nullptr);
    return dpi > 0 ? dpi : StandardDpi;
}

}  // namespace

DisplayScale::DisplayScale(Display* display, int designPixelsPerInch)
    : factor_(XftDpi(display) / designPixelsPerInch) {}

// Halves round away from zero: at 144 dpi for a 96 dpi design the factor is 1.5, and 15 becomes
// 23.
int DisplayScale::operator()(int designPixels) const {
    return static_cast<int>(std::lround(designPixels * factor_));
}

}  // namespace x11
