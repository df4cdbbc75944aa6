#pragma once

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "harness/ChildProcess.h"
#include "harness/Geometry.h"

namespace e2e {

// An X server of the test's own: Xvfb here, Xephyr (XephyrServer.h) where
// the root must change its size.
class XServer {
public:
    XServer() = default;
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    virtual ~XServer() = default;

    // ":N"
    const std::string& DisplayName() const { return displayName_; }
    // Pulls the server away from under its clients.
    void Kill();
    bool Running() { return process_->Running(); }
    std::string Log() const { return process_->StandardError(); }

protected:
    // From when the server accepts connections: a server that answers
    // nothing for ten seconds (a client holding it grabbed, or the server
    // itself stuck) is killed with a line on stderr that says so, so that a
    // call of the test's on it fails then instead of waiting for ever.
    void Watch();

    std::unique_ptr<ChildProcess> process_;
    std::string displayName_;

private:
    std::jthread watch_;
};

// An Xvfb of its own on a free display number, which it reports through
// -displayfd, so tests can run side by side. It does not reset when its last
// client leaves, so what a program drew stays for the test to read.
class XvfbServer : public XServer {
public:
    // arguments go after the server's own, e.g. {"-extension", "MIT-SHM"}.
    explicit XvfbServer(ScreenSize size, int depth = 24, const std::vector<std::string>& arguments = {});
};

}  // namespace e2e
