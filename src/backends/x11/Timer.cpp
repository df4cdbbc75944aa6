// Uhr's ticks: a periodic kernel timer watched by FLTK's event loop, so the
// ticks keep their pace however long a handler takes, and an idle program,
// with no timer running, never wakes up at all. While X events keep coming,
// FLTK's loop takes them without looking at its other file descriptors, so
// the timer is also read at every turn of the loop.
#include <FL/Fl.H>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>
#include <memory>

#include "platform/Backend.h"

namespace x11 {
namespace {

class TimerFd : public platform::PeriodicTimer {
public:
    TimerFd(int fd, platform::TTimer& timer) : fd_(fd), timer_(timer) {
        Fl::add_fd(fd_, FL_READ, Expired, this);
        Fl::add_check(TurnOfTheLoop, this);
    }
    ~TimerFd() override {
        Fl::remove_check(TurnOfTheLoop, this);
        Fl::remove_fd(fd_);
        close(fd_);
    }

private:
    static void Expired(int, void* self) { static_cast<TimerFd*>(self)->FireIfExpired(); }
    static void TurnOfTheLoop(void* self) { static_cast<TimerFd*>(self)->FireIfExpired(); }

    void FireIfExpired() {
        std::uint64_t expirations = 0;
        // Nothing to read: the timer has not expired since it was last read,
        // or the readiness belonged to a timer that was stopped in this same
        // turn of the loop and whose number this one reuses.
        if (read(fd_, &expirations, sizeof expirations) != sizeof expirations) {
            return;
        }
        // Ticks missed while the loop was busy are not made up: one per wake.
        // The handler may stop the timer, so nothing of it is touched after.
        timer_.Fire();
    }

    int fd_;
    platform::TTimer& timer_;
};

timespec ToTimespec(std::chrono::milliseconds interval) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(interval);
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(interval - seconds);
    return {static_cast<time_t>(seconds.count()), static_cast<long>(nanoseconds.count())};
}

}  // namespace
}  // namespace x11

namespace platform::backend {

std::unique_ptr<PeriodicTimer> StartPeriodicTimer(std::chrono::milliseconds interval, TTimer& timer) {
    const int fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    itimerspec period{};
    period.it_interval = x11::ToTimespec(interval);
    period.it_value = period.it_interval;
    if (timerfd_settime(fd, 0, &period, nullptr) != 0) {
        close(fd);
        return nullptr;
    }
    return std::make_unique<x11::TimerFd>(fd, timer);
}

}  // namespace platform::backend
