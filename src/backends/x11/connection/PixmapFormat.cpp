#include "backends/x11/connection/PixmapFormat.h"

namespace x11 {

PixmapFormat PixmapFormatOf(Display* display, int depth) {
    PixmapFormat format;
    int count = 0;
    if (XPixmapFormatValues* formats = XListPixmapFormats(display, &count)) {
        for (int i = 0; i < count; ++i) {
            if (formats[i].depth == depth) {
                format = {formats[i].bits_per_pixel, formats[i].scanline_pad};
            }
        }
        XFree(formats);
    }
    return format;
}

}  // namespace x11
