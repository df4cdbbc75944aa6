/*
 * Ties a compositor connection to the event loop. Arriving data is dispatched and the replies it
 * queued are flushed; what the socket refuses waits for a second watch, which lasts only until
 * everything is sent. The first error ends both watches and is reported, and later calls do
 * nothing.
 */
#include "backends/wayland/WatchedConnection.h"

#include <exception>
#include <utility>

namespace wayland {

WatchedConnection::WatchedConnection(loop::EventLoop& loop, std::function<void(const std::string&)> failed)
    : loop_(loop), connection_(std::make_unique<Connection>()), failed_(std::move(failed)) {
    readable_ = loop_.WatchFd(connection_->Fd(), loop::EventLoop::Ready::Readable, [this] { Readable(); });
}

WatchedConnection::~WatchedConnection() {
    writable_.reset();
    readable_.reset();
    // What the owner destroyed goes at once, not whenever the connection is
    // next used: the connection goes with it.
    wl_display_flush(connection_->Display());
}

void WatchedConnection::Readable() noexcept {
    if (failedOnce_) {
        return;
    }
    try {
        connection_->DispatchArrived();
    } catch (const std::exception& error) {
        Fail(error.what());
        return;
    }
    Flush();
}

void WatchedConnection::Flush() noexcept {
    if (failedOnce_) {
        return;
    }
    bool sent = true;
    try {
        sent = connection_->Flush();
    } catch (const std::exception& error) {
        Fail(error.what());
        return;
    }
    // A socket with room is writable all the time, so a watch kept without need would wake the
    // loop endlessly.
    if (!sent && !writable_) {
        writable_ = loop_.WatchFd(connection_->Fd(), loop::EventLoop::Ready::Writable, [this] { Flush(); });
    } else if (sent && writable_) {
        writable_.reset();
    }
}

void WatchedConnection::Fail(const std::string& reason) noexcept {
    if (!failedOnce_) {
        // Set before the report, so that a Flush called from within failed_ returns at once.
        failedOnce_ = true;
        readable_.reset();
        writable_.reset();
        failed_(reason);
    }
}

}  // namespace wayland
