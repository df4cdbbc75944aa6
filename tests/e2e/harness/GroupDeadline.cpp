/*
 * A watcher thread sleeps until the destructor sets done_ or the limit passes, when it kills the
 * group.
 */
#include "harness/GroupDeadline.h"

#include <signal.h>

namespace e2e {

GroupDeadline::GroupDeadline(pid_t group, std::chrono::milliseconds limit)
    : watch_([this, group, limit] {
          std::unique_lock lock(mutex_);
          if (!finished_.wait_for(lock, limit, [this] { return done_; })) {
              passed_ = true;
              kill(-group, SIGKILL);
          }
      }) {}

GroupDeadline::~GroupDeadline() {
    {
        const std::lock_guard lock(mutex_);
        // Set under the lock, so the watcher cannot miss it between its check and its sleep.
        done_ = true;
    }
    finished_.notify_one();
    watch_.join();
}

bool GroupDeadline::Passed() {
    const std::lock_guard lock(mutex_);
    return passed_;
}

}  // namespace e2e
