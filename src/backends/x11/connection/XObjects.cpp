/*
 * Creates a System V shared memory segment for images, maps it here and has the X server attach
 * it; a step that fails undoes the earlier ones and yields a null segment.
 */
#include "backends/x11/connection/XObjects.h"

#include <sys/ipc.h>

namespace x11 {

void SegmentDetach::operator()(XShmSegmentInfo* segment) const {
    {
        const ErrorWatch dropped(Connection);
        XShmDetach(Connection, segment);
    }
    shmdt(segment->shmaddr);
    delete segment;
}

SharedSegment AttachSegment(Display* display, std::size_t size) {
    if (!XShmQueryExtension(display)) {
        return SharedSegment(nullptr, SegmentDetach{display});
    }
    auto segment = std::make_unique<XShmSegmentInfo>();
    segment->shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (segment->shmid < 0) {
        return SharedSegment(nullptr, SegmentDetach{display});
    }
    void* address = shmat(segment->shmid, nullptr, 0);
    // Marked for removal now, so it goes with the program however it ends.
    shmctl(segment->shmid, IPC_RMID, nullptr);
    // shmat tells of failure by the address -1, not by null.
    if (address == reinterpret_cast<void*>(-1)) {
        return SharedSegment(nullptr, SegmentDetach{display});
    }
    segment->shmaddr = static_cast<char*>(address);
    segment->readOnly = False;
    // XShmAttach only sends the request; a server that refuses the segment says so in a later
    // error, so Finish has to wait for the answer.
    ErrorWatch attach(display);
    XShmAttach(display, segment.get());
    if (attach.Finish() != Success) {
        shmdt(segment->shmaddr);
        return SharedSegment(nullptr, SegmentDetach{display});
    }
    return SharedSegment(segment.release(), SegmentDetach{display});
}

}  // namespace x11
