// The event loop, as the screen's readers and showers and the session bus
// client see it. They never wait: whatever they ask of a server, a
// compositor or a bus is answered later, when the loop finds its file
// descriptor ready, a time has come or the loop turns. The X11 backend lends
// FLTK's loop; the tests lend one they turn by hand.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace loop {

// Destroying it ends the watch or cancels the timeout.
class Watch {
public:
    Watch() = default;
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
    virtual ~Watch() = default;
};

class EventLoop {
public:
    enum class Ready { Readable, Writable };

    EventLoop() = default;
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;
    virtual ~EventLoop() = default;

    // Calls handler at each turn of the loop in which fd is ready so, for as
    // long as the result lives.
    virtual std::unique_ptr<Watch> WatchFd(int fd, Ready ready, std::function<void()> handler) = 0;
    // Calls handler once, after the delay, unless the result is gone by
    // then; the handler may destroy the result.
    virtual std::unique_ptr<Watch> After(std::chrono::milliseconds delay, std::function<void()> handler) = 0;
    // Calls handler at each turn of the loop, before it waits, for as long
    // as the result lives: for answers that arrive on a connection the loop
    // reads for someone else (the X connection, which FLTK reads).
    virtual std::unique_ptr<Watch> EachTurn(std::function<void()> handler) = 0;
};

}  // namespace loop
