#pragma once

#include <functional>

namespace x11 {

// SIGTERM, SIGINT and SIGHUP (a session's log-out) end the program as a close
// of its window does, so that the window's handlers still run. While this is
// alive the three are blocked and arrive through a signalfd that FLTK's loop
// watches; each one calls the action there, outside any signal handler.
class EndSignals {
public:
    explicit EndSignals(std::function<void()> action);
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;
    // The signals stay blocked: the program is ending, and one more of them
    // must not cut its ending short.
    ~EndSignals();

private:
    static void Arrived(int fd, void* self);

    std::function<void()> action_;
    int fd_ = -1;
};

}  // namespace x11
