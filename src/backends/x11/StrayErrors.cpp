/*
 * Keeps one X error code in a static slot from the handler until the event loop takes it, which
 * frees the slot for the next. Errors that name a registered window are dropped before they can
 * fill it.
 */
#include "backends/x11/StrayErrors.h"

#include <algorithm>
#include <vector>

namespace x11 {
namespace {

std::optional<std::uint8_t> firstStray;
std::vector<XID> destroyable;

}  // namespace

int RecordStrayError(Display*, XErrorEvent* error) {
    const bool gone = error->error_code == BadWindow || error->error_code == BadDrawable;
    // Only these two codes are passed over: a BadMatch on a registered window is still kept.
    if (gone && std::find(destroyable.begin(), destroyable.end(), error->resourceid) != destroyable.end()) {
        return 0;
    }
    if (!firstStray) {
        firstStray = error->error_code;
    }
    return 0;
}

std::optional<std::uint8_t> TakeStrayError() {
    const std::optional<std::uint8_t> error = firstStray;
    firstStray.reset();
    return error;
}

void MayBeDestroyedByOthers(XID window) {
    destroyable.push_back(window);
}

void Unregistered(XID window) {
    std::erase(destroyable, window);
}

}  // namespace x11
