// The program's connection to the session bus, found as every program finds
// it (DBUS_SESSION_BUS_ADDRESS, else the user's bus in XDG_RUNTIME_DIR), and
// turned by the event loop: nothing here waits for the bus or a peer. Calls
// are sent at once and answered later, through the loop, to a handler; the
// bus's socket and its next time limit are watched in the loop as sd-bus
// asks (sd_bus_get_events, sd_bus_get_timeout) and handed to sd_bus_process.
//
// Handlers run only from the loop, never from within the call that set them
// up. An exception a handler throws leaves through that turn of the loop. A
// handler must not destroy the Bus it is told by: sd-bus is still at work
// around it; an owner that wants to end it does so from a later turn.
#pragma once

#include <systemd/sd-bus.h>

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "backends/dbus/Error.h"
#include "backends/dbus/Pointers.h"
#include "backends/loop/EventLoop.h"

namespace dbus {

// The answer to a call: its reply, or the error that came instead (from the
// peer, from the bus, or sd-bus's own when the time ran out or the
// connection ended).
class Reply {
public:
    explicit Reply(sd_bus_message* message);

    const std::optional<Error>& Failure() const { return failure_; }
    // The reply to read from; throws the Failure where there is one.
    sd_bus_message* Message() const;

private:
    sd_bus_message* message_;
    std::optional<Error> failure_;
};

class Bus {
public:
    using ReplyHandler = std::function<void(const Reply&)>;
    using SignalHandler = std::function<void(sd_bus_message*)>;
    using LostHandler = std::function<void(const Error&)>;

    // How long the bus may take to greet the program (the handshake and
    // Hello) before the connection counts as lost.
    static constexpr std::chrono::milliseconds ConnectLimit{5000};

    // Connects to the session bus; the greeting goes on through the loop,
    // and a bus that has not finished it within connectLimit is lost (as
    // OnLost tells). Throws Error where no session bus can be reached at once.
    explicit Bus(loop::EventLoop& loop, std::chrono::milliseconds connectLimit = ConnectLimit);
    Bus(const Bus&) = delete;
    Bus& operator=(const Bus&) = delete;
    ~Bus();

    sd_bus* Raw() const { return bus_.get(); }

    // A call to fill with sd_bus_message_append and hand to Call.
    MessagePtr MethodCall(const char* destination, const char* path, const char* interface, const char* member);

    // Sends call; handler is told its answer once, at the latest when limit
    // has passed (then as org.freedesktop.DBus.Error.NoReply). Dropping the
    // slot first forgets the call: its handler is never told. Throws Error
    // where the call cannot be sent.
    [[nodiscard]] SlotPtr Call(MessagePtr call, std::chrono::milliseconds limit, ReplyHandler handler);

    // Listens for a signal; a null string matches any. The match is set up
    // through the loop too (a match the bus refuses ends the connection, as
    // OnLost tells); handler is told each signal until the slot is dropped.
    [[nodiscard]] SlotPtr MatchSignal(const char* sender, const char* path, const char* interface,
                                      const char* member, SignalHandler handler);

    // Told once, from the loop, when the connection has ended: the bus went
    // away, the connection failed or the greeting took too long. Calls then
    // pending are told too, but for a greeting that took too long: the bus
    // never took them.
    void OnLost(LostHandler lost) { lost_ = std::move(lost); }

private:
    template <typename Handler>
    struct Held;
    template <typename Handler>
    static int Told(sd_bus_message* message, void* held, sd_bus_error* error);
    template <typename Handler>
    static void Forget(void* held);

    // Hands what is ready to sd-bus, then watches what it waits for next.
    void Process();
    void Rearm();
    void Want(std::unique_ptr<loop::Watch>& watch, bool wanted, loop::EventLoop::Ready ready);
    void Lose(int result, const char* what);

    loop::EventLoop& loop_;
    BusPtr bus_;
    int fd_ = -1;  // the socket readable_ and writable_ watch
    std::unique_ptr<loop::Watch> readable_;
    std::unique_ptr<loop::Watch> writable_;
    std::unique_ptr<loop::Watch> timer_;
    std::unique_ptr<loop::Watch> connecting_;  // until the bus has greeted the program
    std::uint64_t deadline_ = UINT64_MAX;  // of timer_, sd-bus's monotonic microseconds
    bool lostTold_ = false;
    LostHandler lost_;
    std::exception_ptr handlerFailure_;
};

}  // namespace dbus
