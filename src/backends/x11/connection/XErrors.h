// The X errors, told apart by the serial of the request that caused them.
// Xlib reports an error whenever the server's answer happens to arrive; the
// program's one handler looks up whose request it was: that of a watch that
// waits for it, that of a watch that expects it and drops it, or nobody's: a
// stray error (a window of the program destroyed by another client, a buffer
// the server could not allocate), kept for the event loop to show, since
// Xlib forbids requests inside its handler, or for the owner of the resource
// it names.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

// The first stray error about one of the program's resources (a window, a
// graphics context), whichever request caused it: what the program draws
// with at every turn of the loop fails at every turn once another client has
// destroyed it, and is told once, not at each turn. Nothing waits for the
// error; its owner looks at First() when it draws next. Once the owner is
// gone after an error, the errors of its requests still on their way are
// dropped as well: they follow from the first.
class ResourceErrors {
public:
    explicit ResourceErrors(Display* display) : display_(display) {}
    ResourceErrors(const ResourceErrors&) = delete;
    ResourceErrors& operator=(const ResourceErrors&) = delete;
    ~ResourceErrors();

    void Watch(XID resource);
    std::optional<std::uint8_t> First() const { return first_; }
    // For the handler: keeps the error where it names one of the resources.
    bool Takes(const XErrorEvent& error);

private:
    Display* display_;
    std::vector<XID> resources_;
    std::optional<std::uint8_t> first_;
};

// The server's words for an error code, e.g. "BadWindow (invalid Window parameter)".
std::string ErrorText(Display* display, std::uint8_t code);

// The first stray error since the last call, if any. The errors after it
// are dropped: they almost always follow from the first, and one box a turn
// of the loop is what a user can answer.
std::optional<std::uint8_t> TakeStrayError();

}  // namespace x11
