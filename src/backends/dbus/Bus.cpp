/*
 * Turns an sd-bus connection from the event loop. Rearm asks sd-bus for its descriptor, events and
 * deadline and sets watches to match; when one fires, Process runs sd-bus until it has nothing
 * left to do, then rearms. Call and MatchSignal put their handler on the heap, owned by the slot,
 * and rearm as well, since a new message can change what sd-bus waits for. Told catches what a
 * handler throws and leaves it in handlerFailure_ for Process to throw on. Failures met while
 * processing or rearming end in Lose, which drops the watches and tells the owner once.
 */
#include "backends/dbus/Bus.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <type_traits>
#include <utility>

#include "backends/dbus/Texts.h"

namespace dbus {
namespace {

std::uint64_t MonotonicMicroseconds() {
    // steady_clock is CLOCK_MONOTONIC, the clock of sd-bus's time limits.
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

std::optional<Error> FailureOf(sd_bus_message* message) {
    if (sd_bus_message_is_method_error(message, nullptr) <= 0) {
        return std::nullopt;
    }
    const sd_bus_error* error = sd_bus_message_get_error(message);
    return error != nullptr ? Error(*error) : Error("org.freedesktop.DBus.Error.Failed", "");
}

}  // namespace

Reply::Reply(sd_bus_message* message) : message_(message), failure_(FailureOf(message)) {}

sd_bus_message* Reply::Message() const {
    if (failure_) {
        throw *failure_;
    }
    return message_;
}

// What a slot's handler needs: the handler, and the bus to hand its
// exception to, as none may pass through sd-bus.
template <typename Handler>
struct Bus::Held {
    Bus* Owner;
    Handler Handle;
};

template <typename Handler>
int Bus::Told(sd_bus_message* message, void* held, sd_bus_error*) {
    auto* told = static_cast<Held<Handler>*>(held);
    try {
        if constexpr (std::is_same_v<Handler, ReplyHandler>) {
            told->Handle(Reply(message));
        } else {
            told->Handle(message);
        }
    } catch (...) {
        // One message can reach several handlers before sd_bus_process returns: the first
        // exception is kept, later ones are dropped.
        if (!told->Owner->handlerFailure_) {
            told->Owner->handlerFailure_ = std::current_exception();
        }
    }
    return 0;
}

template <typename Handler>
void Bus::Forget(void* held) {
    delete static_cast<Held<Handler>*>(held);
}

Bus::Bus(loop::EventLoop& loop, std::chrono::milliseconds connectLimit) : loop_(loop) {
    sd_bus* bus = nullptr;
    Check(sd_bus_open_user(&bus), texts::Connecting);
    bus_.reset(bus);
    // sd-bus gives the greeting a limit of its own, 90 s, and holds every
    // call back until it is done.
    connecting_ = loop_.After(connectLimit, [this] {
        sd_bus_close(bus_.get());
        Lose(-ETIMEDOUT, texts::NoGreeting);
    });
    Rearm();
}

Bus::~Bus() = default;

MessagePtr Bus::MethodCall(const char* destination, const char* path, const char* interface, const char* member) {
    sd_bus_message* call = nullptr;
    Check(sd_bus_message_new_method_call(bus_.get(), &call, destination, path, interface, member),
          texts::MakingCall);
    return MessagePtr(call);
}

SlotPtr Bus::Call(MessagePtr call, std::chrono::milliseconds limit, ReplyHandler handler) {
    // sd-bus takes 0 for its own default of 25 s.
    const auto microseconds = std::max<std::int64_t>(
        1, std::chrono::duration_cast<std::chrono::microseconds>(limit).count());
    auto held = std::make_unique<Held<ReplyHandler>>(Held<ReplyHandler>{this, std::move(handler)});
    sd_bus_slot* slot = nullptr;
    Check(sd_bus_call_async(bus_.get(), &slot, call.get(), Told<ReplyHandler>, held.get(),
                            static_cast<std::uint64_t>(microseconds)),
          texts::SendingCall);
    SlotPtr owned(slot);
    // Up to here held frees the handler if sending throws; from here the slot does, through
    // Forget. The callback is set before held lets go, so the handler is never without an owner.
    sd_bus_slot_set_destroy_callback(slot, Forget<ReplyHandler>);
    held.release();
    Rearm();
    return owned;
}

SlotPtr Bus::MatchSignal(const char* sender, const char* path, const char* interface, const char* member,
                         SignalHandler handler) {
    auto held = std::make_unique<Held<SignalHandler>>(Held<SignalHandler>{this, std::move(handler)});
    sd_bus_slot* slot = nullptr;
    Check(sd_bus_match_signal_async(bus_.get(), &slot, sender, path, interface, member, Told<SignalHandler>,
                                    nullptr, held.get()),
          texts::ListeningForSignal);
    SlotPtr owned(slot);
    sd_bus_slot_set_destroy_callback(slot, Forget<SignalHandler>);
    held.release();
    Rearm();
    return owned;
}

void Bus::Process() {
    for (;;) {
        const int result = sd_bus_process(bus_.get(), nullptr);
        // Looked at before result, so a handler's exception goes first even if sd-bus failed in
        // the same step. Rearm has to come before the throw: the one after the loop is not reached
        // then, and the watches would be out of date.
        if (handlerFailure_) {
            Rearm();
            std::rethrow_exception(std::exchange(handlerFailure_, nullptr));
        }
        if (result < 0) {
            Lose(result, texts::ConnectionEnded);
            return;
        }
        if (result == 0) {
            break;
        }
    }
    Rearm();
}

void Bus::Want(std::unique_ptr<loop::Watch>& watch, bool wanted, loop::EventLoop::Ready ready) {
    if (!wanted) {
        watch.reset();
    } else if (!watch) {
        // A watch already in place is kept, as Rearm has dropped it beforehand if the descriptor
        // changed.
        watch = loop_.WatchFd(fd_, ready, [this] { Process(); });
    }
}

void Bus::Rearm() {
    if (lostTold_) {
        return;
    }
    const int events = sd_bus_get_events(bus_.get());
    const int fd = sd_bus_get_fd(bus_.get());
    std::uint64_t deadline = UINT64_MAX;
    const int timeout = sd_bus_get_timeout(bus_.get(), &deadline);
    if (events < 0 || fd < 0 || timeout < 0) {
        // The smallest of the three is a negative one, and so an error to report: -107, 7 and 1
        // give -107.
        Lose(std::min({events, fd, timeout}), texts::ConnectionEnded);
        return;
    }
    if (connecting_ && sd_bus_is_ready(bus_.get()) > 0) {
        connecting_.reset();
    }
    if (fd != fd_) {
        readable_.reset();
        writable_.reset();
        fd_ = fd;
    }
    Want(readable_, (events & POLLIN) != 0, loop::EventLoop::Ready::Readable);
    Want(writable_, (events & POLLOUT) != 0, loop::EventLoop::Ready::Writable);
    if (deadline == deadline_ && (timer_ || deadline == UINT64_MAX)) {
        return;
    }
    deadline_ = deadline;
    timer_.reset();
    if (deadline != UINT64_MAX) {
        const std::uint64_t now = MonotonicMicroseconds();
        // Rounded up, so that the timer does not fire ahead of the deadline: 1500 microseconds
        // left make (1500 + 999) / 1000 = 2 ms. A deadline already past gives 0 instead of a
        // wrapped unsigned difference.
        const auto delay = std::chrono::milliseconds(deadline > now ? (deadline - now + 999) / 1000 : 0);
        timer_ = loop_.After(delay, [this] {
            // This timer is spent. With the old value kept, Rearm would take it for still running
            // if sd-bus named the same deadline again, and would set no new one.
            deadline_ = UINT64_MAX;
            Process();
        });
    }
}

void Bus::Lose(int result, const char* what) {
    readable_.reset();
    writable_.reset();
    timer_.reset();
    connecting_.reset();
    deadline_ = UINT64_MAX;
    if (lostTold_) {
        return;
    }
    // Set before lost_ runs, so that a Rearm or Lose reached from within that handler tells nobody
    // twice.
    lostTold_ = true;
    if (lost_) {
        lost_(Error::FromErrno(result, what));
    }
}

}  // namespace dbus
