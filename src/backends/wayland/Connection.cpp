/*
 * Connects to the compositor, binds the globals the registry announces and keeps a record of each
 * output. The constructor needs two round trips: the registry's handlers bind objects during the
 * first, and the outputs' own events fill their records during the second. After that the event
 * loop drives the connection through DispatchArrived and Flush, neither of which waits. Every read
 * follows libwayland's protocol of preparing, then either reading or cancelling, and failures end
 * in an exception that carries the system's error text.
 */
#include "backends/wayland/Connection.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "backends/wayland/LibwaylandLog.h"
#include "backends/wayland/Texts.h"
#include "platform/SysUtils.h"

namespace wayland {
namespace {

constexpr std::uint32_t CompositorVersion = 4;
constexpr std::uint32_t OutputVersion = 4;

// An error of 0 means there is no system error to name, as when time ran out, and leaves only the
// text.
[[noreturn]] void Fail(const std::string& what, int error) {
    throw platform::Exception("Wayland: " + what + (error != 0 ? std::string(": ") + std::strerror(error) : ""));
}

template <typename Proxy>
Proxy* Bind(wl_registry* registry, std::uint32_t name, const wl_interface& interface, std::uint32_t offered,
            std::uint32_t wanted) {
    // Binding a version above the offered one is a protocol error that ends the connection: 6
    // offered and 4 wanted binds 4, 2 offered binds 2.
    return static_cast<Proxy*>(wl_registry_bind(registry, name, &interface, std::min(offered, wanted)));
}

void OutputGeometry(void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t,
                    std::int32_t, const char*, const char*, std::int32_t transform) {
    auto* output = static_cast<Output*>(data);
    output->X = x;
    output->Y = y;
    output->Transform = transform;
}
void OutputMode(void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {}
void OutputDone(void*, wl_output*) {}
void OutputScale(void* data, wl_output*, std::int32_t factor) {
    // A factor below 1 is kept as 1, so Scale is always positive.
    static_cast<Output*>(data)->Scale = std::max(factor, 1);
}
void OutputName(void* data, wl_output*, const char* name) {
    // The text belongs to the event and is gone after the handler, so the assignment copies it.
    static_cast<Output*>(data)->Name = name;
}
void OutputDescription(void*, wl_output*, const char*) {}

// Events that are of no use here still have an empty handler: libwayland aborts the program when
// an event arrives whose entry is null.
constexpr wl_output_listener OutputEvents = [] {
    wl_output_listener table{};
    table.geometry = OutputGeometry;
    table.mode = OutputMode;
    table.done = OutputDone;
    table.scale = OutputScale;
    table.name = OutputName;
    table.description = OutputDescription;
    return table;
}();

// The data is the flag on RoundTrip's stack, so the callback must not outlive that call.
void CallbackDone(void* done, wl_callback*, std::uint32_t) {
    *static_cast<bool*>(done) = true;
}

constexpr wl_callback_listener CallbackEvents = [] {
    wl_callback_listener table{};
    table.done = CallbackDone;
    return table;
}();

// libwayland's log is the program's before anything comes from the compositor.
wl_display* ConnectLogged() {
    TakeOverLibwaylandLog();
    return wl_display_connect(nullptr);
}

}  // namespace

Connection::Connection() : display_(ConnectLogged()) {
    if (!display_) {
        // Saved first, as building the text below may change errno.
        const int error = errno;
        throw NoCompositor(std::string(texts::NoCompositor) + ": " + std::strerror(error));
    }
    // Static because libwayland keeps the table's address and does not copy the table.
    static constexpr wl_registry_listener events = [] {
        wl_registry_listener table{};
        table.global = RegistryGlobal;
        table.global_remove = RegistryGlobalRemove;
        return table;
    }();
    registry_.reset(wl_display_get_registry(display_.get()));
    wl_registry_add_listener(registry_.get(), &events, this);
    // The first answers the globals, the second what the outputs say of themselves.
    RoundTrip(std::chrono::seconds(2));
    RoundTrip(std::chrono::seconds(2));
}

void Connection::RegistryGlobal(void* self, wl_registry* registry, std::uint32_t name, const char* interface,
                                std::uint32_t version) {
    auto& connection = *static_cast<Connection*>(self);
    const std::string_view which(interface);
    // Recorded before any test, so globals that are not bound, and repeated ones, are listed too.
    connection.offered_.emplace_back(which);
    // The first global of a kind is the one kept; replacing it would destroy an object that others
    // may already use.
    if (which == wl_compositor_interface.name && !connection.compositor_) {
        connection.compositor_.reset(
            Bind<wl_compositor>(registry, name, wl_compositor_interface, version, CompositorVersion));
    } else if (which == wl_shm_interface.name && !connection.shm_) {
        connection.shm_.reset(Bind<wl_shm>(registry, name, wl_shm_interface, version, 1));
    } else if (which == zwlr_layer_shell_v1_interface.name && !connection.layerShell_) {
        // Version 1 has all the overlay needs; destroy came with 3.
        connection.layerShell_.reset(
            Bind<zwlr_layer_shell_v1>(registry, name, zwlr_layer_shell_v1_interface, version, 3));
    } else if (which == zwlr_screencopy_manager_v1_interface.name && !connection.screenCopy_) {
        // Version 1: one shared-memory buffer described, then copied at once.
        connection.screenCopy_.reset(
            Bind<zwlr_screencopy_manager_v1>(registry, name, zwlr_screencopy_manager_v1_interface, version, 1));
    } else if (which == ext_output_image_capture_source_manager_v1_interface.name && !connection.outputSources_) {
        connection.outputSources_.reset(Bind<ext_output_image_capture_source_manager_v1>(
            registry, name, ext_output_image_capture_source_manager_v1_interface, version, 1));
    } else if (which == ext_image_copy_capture_manager_v1_interface.name && !connection.imageCopy_) {
        connection.imageCopy_.reset(Bind<ext_image_copy_capture_manager_v1>(
            registry, name, ext_image_copy_capture_manager_v1_interface, version, 1));
    } else if (which == wl_output_interface.name) {
        // Each output is kept, unlike the other globals. It lives on the heap because its listener
        // holds its address, which must stay the same while the vector grows.
        auto output = std::make_unique<Output>();
        output->Proxy.reset(Bind<wl_output>(registry, name, wl_output_interface, version, OutputVersion));
        wl_output_add_listener(output->Proxy.get(), &OutputEvents, output.get());
        connection.outputs_.push_back(std::move(output));
    }
}

void Connection::RegistryGlobalRemove(void*, wl_registry*, std::uint32_t) {
    // An output unplugged while the overlay shows closes the overlay's
    // surface, which the overlay hears of itself.
}

void Connection::RoundTrip(std::chrono::milliseconds timeout) {
    // One deadline for the whole call: each wait below gets only what is left of it, so a stream
    // of other events cannot prolong it.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool answered = false;
    wl_display* display = display_.get();
    const OwnedCallback sync(wl_display_sync(display));
    wl_callback_add_listener(sync.get(), &CallbackEvents, &answered);
    while (!answered) {
        // Preparing fails while events are still queued, so those are dispatched first. Once it
        // succeeds, every way out must either read or cancel, or other readers of this display
        // would wait for this one.
        while (wl_display_prepare_read(display) != 0) {
            if (wl_display_dispatch_pending(display) < 0) {
                Fail(texts::ConnectionFailed, wl_display_get_error(display));
            }
            // The answer may have been among the queued events; waiting on the socket now could
            // wait for nothing. No read is prepared here, so none needs cancelling.
            if (answered) {
                return;
            }
        }
        // A full socket is no failure: what is left stays queued, and the next pass of the loop
        // flushes again.
        if (wl_display_flush(display) < 0 && errno != EAGAIN) {
            // Saved before the cancelling, which may change errno.
            const int error = errno;
            wl_display_cancel_read(display);
            Fail(texts::ConnectionFailed, error);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd watched{wl_display_get_fd(display), POLLIN, 0};
        // A negative time would make poll wait without end, so a deadline that has passed counts
        // as no answer without polling. The cast drops fractions: 0.8 ms left is 0.
        const int ready = left.count() > 0 ? poll(&watched, 1, static_cast<int>(left.count())) : 0;
        if (ready <= 0) {
            const int error = ready < 0 ? errno : 0;
            wl_display_cancel_read(display);
            // A signal only interrupted the wait; the next pass goes on with the time that
            // remains.
            if (ready < 0 && error == EINTR) {
                continue;
            }
            Fail(ready == 0 ? texts::NoAnswer : texts::WaitingFailed, error);
        }
        // Reading only queues the events; dispatching runs their handlers, CallbackDone among
        // them, which ends the loop.
        if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0) {
            Fail(texts::ConnectionFailed, wl_display_get_error(display));
        }
    }
}

void Connection::DispatchArrived() {
    wl_display* display = display_.get();
    while (wl_display_prepare_read(display) != 0) {
        if (wl_display_dispatch_pending(display) < 0) {
            CheckAlive();
        }
    }
    pollfd watched{wl_display_get_fd(display), POLLIN, 0};
    // With a timeout of 0 poll only looks, and reading happens only when something is there, which
    // is what keeps this call from blocking.
    if (poll(&watched, 1, 0) <= 0) {
        wl_display_cancel_read(display);
    } else if (wl_display_read_events(display) < 0) {
        CheckAlive();
    }
    // Runs the handlers for what was just read; without it the events would lie in the queue until
    // the next call.
    if (wl_display_dispatch_pending(display) < 0) {
        CheckAlive();
    }
}

bool Connection::Flush() {
    wl_display* display = display_.get();
    if (wl_display_flush(display) >= 0) {
        return true;
    }
    // The socket is full; the rest stays queued for a later flush.
    if (errno == EAGAIN) {
        return false;
    }
    CheckAlive();
    // Reached when the display itself records no error. Fail does not return, so the function has
    // no other end.
    Fail(texts::SendingFailed, errno);
}

void Connection::CheckAlive() const {
    wl_display* display = display_.get();
    if (const int error = wl_display_get_error(display); error != 0) {
        Fail(texts::ConnectionFailed, error);
    }
}

}  // namespace wayland
