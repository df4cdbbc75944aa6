// X objects the program holds, each freed with its owner: std::unique_ptr
// with a deleter that knows the connection. The errors of a free are
// expected and dropped: after a failure they could only repeat its report,
// and a window another client destroyed is gone already.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/shm.h>

#include <cstddef>
#include <memory>

#include "backends/x11/connection/XErrors.h"

namespace x11 {

// An XID as unique_ptr holds it: None is its null.
struct XId {
    XID Value = None;

    XId() = default;
    XId(std::nullptr_t) {}
    XId(XID value) : Value(value) {}
    explicit operator bool() const { return Value != None; }
    friend bool operator==(XId, XId) = default;
};

template <int (*Free)(Display*, XID)>
struct XIdFree {
    using pointer = XId;
    Display* Connection = nullptr;
    void operator()(XId id) const {
        const ErrorWatch dropped(Connection);
        Free(Connection, id.Value);
    }
};

using OwnedPixmap = std::unique_ptr<XId, XIdFree<XFreePixmap>>;
using OwnedWindow = std::unique_ptr<XId, XIdFree<XDestroyWindow>>;
using OwnedColormap = std::unique_ptr<XId, XIdFree<XFreeColormap>>;

struct GcFree {
    Display* Connection = nullptr;
    void operator()(GC gc) const {
        const ErrorWatch dropped(Connection);
        XFreeGC(Connection, gc);
    }
};
using OwnedGc = std::unique_ptr<std::remove_pointer_t<GC>, GcFree>;

// Memory Xlib allocated for an answer (a list, a name).
struct XMemoryFree {
    void operator()(void* memory) const { XFree(memory); }
};
template <typename T>
using XMemory = std::unique_ptr<T, XMemoryFree>;

// An image in the program's memory; one whose pixels lie in shared memory
// leaves them to the segment.
struct ImageDestroy {
    bool SharedPixels = false;
    void operator()(XImage* image) const {
        if (SharedPixels) {
            image->data = nullptr;
        }
        XDestroyImage(image);
    }
};
using OwnedImage = std::unique_ptr<XImage, ImageDestroy>;

// A segment of memory shared with the server: mapped by the program,
// attached by the server. Null where the server shares no memory with the
// program (on another machine, or refusing).
struct SegmentDetach {
    Display* Connection = nullptr;
    void operator()(XShmSegmentInfo* segment) const;
};
using SharedSegment = std::unique_ptr<XShmSegmentInfo, SegmentDetach>;
SharedSegment AttachSegment(Display* display, std::size_t size);

}  // namespace x11
