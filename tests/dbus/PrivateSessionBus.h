// A session bus of the test's own: a dbus-daemon that DBUS_SESSION_BUS_ADDRESS
// names for as long as it lives, as a desktop session's does.
#pragma once

#include <sys/types.h>

#include <string>

class PrivateSessionBus {
public:
    PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;
    ~PrivateSessionBus();

    const std::string& Address() const { return address_; }
    pid_t Pid() const { return pid_; }
    // Ends the daemon now, as a session's end does.
    void Stop();

private:
    pid_t pid_ = -1;
    std::string address_;
    std::string previous_;
    bool hadPrevious_ = false;
};
