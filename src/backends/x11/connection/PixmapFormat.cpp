/*
 * Looks a depth up in the server's list of pixmap formats; if there is no list or the depth is not
 * in it, the struct's defaults of 32 and 32 stand.
 */
#include "backends/x11/connection/PixmapFormat.h"

#include "backends/x11/connection/XObjects.h"

namespace x11 {

PixmapFormat PixmapFormatOf(Display* display, int depth) {
    PixmapFormat format;
    int count = 0;
    if (const XMemory<XPixmapFormatValues> formats{XListPixmapFormats(display, &count)}) {
        for (int i = 0; i < count; ++i) {
            if (formats.get()[i].depth == depth) {
                format = {formats.get()[i].bits_per_pixel, formats.get()[i].scanline_pad};
            }
        }
    }
    return format;
}

}  // namespace x11
