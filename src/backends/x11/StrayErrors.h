#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <optional>

namespace x11 {

// The X error handler outside ErrorTraps: an error that no request of the
// program waits for (a window of it destroyed by another client, a buffer
// the server could not allocate) is kept here, since Xlib forbids requests
// inside its handler, and the event loop shows it once the handler is left.
int RecordStrayError(Display* display, XErrorEvent* error);

// The first error kept since the last call, if any. The errors after it in
// the same turn of the loop are dropped: they almost always follow from the
// first, and one box a turn is what a user can answer.
std::optional<std::uint8_t> TakeStrayError();

// A window of the program's own that another client may destroy: the
// requests that were on their way by then fail with BadWindow or
// BadDrawable naming it, and those failures are no one's to hear. Until
// Unregistered.
void MayBeDestroyedByOthers(XID window);
void Unregistered(XID window);

}  // namespace x11
