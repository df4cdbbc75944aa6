#include "harness/ForeignResources.h"

// Xlib's request macros; this header also defines min and max, so it comes
// last and alone.
#include <X11/Xlibint.h>

namespace e2e {

void FreeForeignGc(const XConnection& x, XID gc) {
    // The macros name the connection dpy.
    Display* dpy = x.Get();
    xResourceReq* req = nullptr;
    LockDisplay(dpy);
    GetResReq(FreeGC, gc, req);
    UnlockDisplay(dpy);
    x.Sync();
}

}  // namespace e2e
