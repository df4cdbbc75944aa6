/*
 * Ties a timer's running to the life of a MemoryTimer, which lists it with the desktop when built
 * and removes it when destroyed. The interval is ignored, since Tick fires the timers by hand.
 */
#include "backends/memory/MemoryDesktop.h"
#include "platform/Backend.h"

namespace memory {
namespace {

class MemoryTimer : public platform::PeriodicTimer {
public:
    explicit MemoryTimer(platform::TTimer& timer) : timer_(timer) { Desktop::Current().AddTimer(&timer_); }
    ~MemoryTimer() override { Desktop::Current().RemoveTimer(&timer_); }

private:
    platform::TTimer& timer_;
};

}  // namespace
}  // namespace memory

namespace platform::backend {

std::unique_ptr<PeriodicTimer> StartPeriodicTimer(std::chrono::milliseconds, TTimer& timer) {
    memory::Desktop& desktop = memory::Desktop::Current();
    if (desktop.RefuseTimers) {
        return nullptr;
    }
    // Counts granted starts only; a refused one has already returned null.
    ++desktop.TimerStarts;
    return std::make_unique<memory::MemoryTimer>(timer);
}

}  // namespace platform::backend
