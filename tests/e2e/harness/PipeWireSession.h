#pragma once

#include <memory>
#include <string>
#include <vector>

#include "harness/ChildProcess.h"
#include "harness/TemporaryFolder.h"

namespace e2e {

// A session of the test's own with no desktop in it: a session bus,
// PipeWire and WirePlumber, all in a runtime folder that goes with it, for
// the test's own players of a desktop's services and streams.
class PipeWireSession {
public:
    PipeWireSession();
    PipeWireSession(const PipeWireSession&) = delete;
    PipeWireSession& operator=(const PipeWireSession&) = delete;

    // NAME=value for a client of the session: XDG_RUNTIME_DIR, DBUS_SESSION_BUS_ADDRESS.
    std::vector<std::string> ClientEnvironment() const;
    // Sets the client environment in the test's own process.
    void Enter() const;
    std::string Log() const;

private:
    TemporaryFolder folder_;
    std::string busAddress_;
    // They end in the reverse order of these lines, and then the folder goes.
    std::unique_ptr<ChildProcess> bus_;
    std::unique_ptr<ChildProcess> pipeWire_;
    std::unique_ptr<ChildProcess> wirePlumber_;
};

}  // namespace e2e
