// A connection to the compositor of a reader's or a shower's own, watched by
// the event loop: what the compositor sends is dispatched when its socket is
// readable, and what is queued goes out as the socket takes it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "backends/loop/EventLoop.h"
#include "backends/wayland/Connection.h"

namespace wayland {

class WatchedConnection {
public:
    // Connects, as Connection does, and throws as it does. failed hears,
    // once and from the loop, that the connection has failed, and why.
    WatchedConnection(loop::EventLoop& loop, std::function<void(const std::string&)> failed);
    WatchedConnection(const WatchedConnection&) = delete;
    WatchedConnection& operator=(const WatchedConnection&) = delete;
    ~WatchedConnection();

    Connection& operator*() const { return *connection_; }
    Connection* operator->() const { return connection_.get(); }

    // Sends what is queued; what the socket does not take now goes once it
    // is writable.
    void Flush() noexcept;

private:
    void Readable() noexcept;
    void Fail(const std::string& reason) noexcept;

    loop::EventLoop& loop_;
    std::unique_ptr<Connection> connection_;
    std::function<void(const std::string&)> failed_;
    std::unique_ptr<loop::Watch> readable_;
    std::unique_ptr<loop::Watch> writable_;
    bool failedOnce_ = false;
};

}  // namespace wayland
