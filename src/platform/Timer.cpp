/*
 * Ties the timer's state to one handle, running_: the backend ticks into Fire while it is held.
 */
#include "platform/Timer.h"

#include "platform/Application.h"
#include "platform/Backend.h"
#include "platform/SysUtils.h"

namespace platform {

// Defined here, where PeriodicTimer is complete, because destroying running_ needs its destructor.
TTimer::TTimer() = default;
TTimer::~TTimer() = default;

void TTimer::SetEnabled(bool enabled) {
    if (enabled == Enabled()) {
        return;
    }
    if (!enabled) {
        running_.reset();
        return;
    }
    // Interval is read only at this point, so changing it on a running timer waits for the next
    // start.
    running_ = backend::StartPeriodicTimer(Interval, *this);
    if (!running_) {
        throw EOutOfResources("Nicht genügend Timer verfügbar");
    }
}

void TTimer::Fire() {
    if (OnTimer) {
        Application.Dispatch([this] { OnTimer(this); });
    }
}

}  // namespace platform
