// The X errors, told apart by the serial of the request that caused them.
// Xlib reports an error whenever the server's answer happens to arrive; the
// program's one handler looks up whose request it was: that of a watch that
// waits for it, that of a watch that expects it and drops it, or nobody's: a
// stray error (a window of the program destroyed by another client, a buffer
// the server could not allocate), kept for the event loop to show, since
// Xlib forbids requests inside its handler.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <optional>

namespace x11 {

// Makes the handler Xlib's; done once, when the connection is opened.
void HandleErrors();

// Watches the errors of the requests made from its making on. Watches nest:
// an error belongs to the innermost one whose requests include its cause.
class ErrorWatch {
public:
    explicit ErrorWatch(Display* display);
    ErrorWatch(const ErrorWatch&) = delete;
    ErrorWatch& operator=(const ErrorWatch&) = delete;
    // A watch not finished expects its requests' errors and drops them
    // whenever they come, without waiting for the server.
    ~ErrorWatch();

    // Waits for the server to have answered the requests made since the
    // watch began (not at all when there were none) and gives the first
    // error's code; Success when none came.
    std::uint8_t Finish();

private:
    Display* display_;
    unsigned id_;
    bool finished_ = false;
};

// The first stray error since the last call, if any. The errors after it
// are dropped: they almost always follow from the first, and one box a turn
// of the loop is what a user can answer.
std::optional<std::uint8_t> TakeStrayError();

}  // namespace x11
