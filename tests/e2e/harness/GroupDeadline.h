#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace e2e {

// Ends a process group with SIGKILL when the time given runs out before
// this goes: a call that waits on one of its processes with no limit of its
// own (an X server that takes a connection and never answers it) then
// returns, with an error, instead of holding the test for good.
class GroupDeadline {
public:
    GroupDeadline(pid_t group, std::chrono::milliseconds limit);
    GroupDeadline(const GroupDeadline&) = delete;
    GroupDeadline& operator=(const GroupDeadline&) = delete;
    ~GroupDeadline();

    // Whether the time ran out, and the group was ended.
    bool Passed();

private:
    std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
    bool passed_ = false;
    std::thread watch_;
};

}  // namespace e2e
