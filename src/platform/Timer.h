#pragma once

#include <chrono>
#include <memory>

#include "platform/Events.h"
#include "platform/Types.h"

namespace platform {

class PeriodicTimer;

// A timer component: while enabled, it calls OnTimer once every Interval.
class TTimer : public TObject {
public:
    std::chrono::milliseconds Interval{1000};
    TNotifyEvent OnTimer;

    TTimer();
    ~TTimer() override;

    bool Enabled() const { return running_ != nullptr; }
    // Starts or stops the ticks. Setting the value it already has changes
    // nothing, so a running timer keeps its pace. Throws EOutOfResources when
    // the system has no timer to give.
    void SetEnabled(bool enabled);

    // Called by the backend on every expiry.
    void Fire();

private:
    std::unique_ptr<PeriodicTimer> running_;
};

}  // namespace platform
