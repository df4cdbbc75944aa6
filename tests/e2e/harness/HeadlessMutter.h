#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "harness/ChildProcess.h"
#include "harness/Geometry.h"
#include "harness/TemporaryFolder.h"

namespace e2e {

// GNOME's compositor, headless on a virtual monitor of its own, with its
// rootless Xwayland, in a session of the test's own: a session bus, and
// (unless left out) PipeWire and WirePlumber, all in a runtime folder that
// goes with it.
class HeadlessMutter {
public:
    explicit HeadlessMutter(ScreenSize output, bool pipeWire = true);
    HeadlessMutter(const HeadlessMutter&) = delete;
    HeadlessMutter& operator=(const HeadlessMutter&) = delete;

    const std::string& XDisplayName() const { return xDisplay_; }
    // The cookie file of Mutter's Xwayland, which its X clients need.
    const std::string& XAuthority() const { return xAuthority_; }
    // NAME=value for a client of the session: DISPLAY, XAUTHORITY,
    // WAYLAND_DISPLAY, XDG_RUNTIME_DIR, DBUS_SESSION_BUS_ADDRESS.
    std::vector<std::string> ClientEnvironment() const;
    const std::string& BusAddress() const { return busAddress_; }
    ScreenSize Output() const { return output_; }
    pid_t MutterPid() const { return mutter_->Pid(); }
    // PipeWire's process; only where the session runs it.
    pid_t PipeWirePid() const { return pipeWire_->Pid(); }
    // The screen cast streams PipeWire holds now (Mutter's nodes).
    int CastNodes() const;
    std::string Log() const;

private:
    ScreenSize output_;
    TemporaryFolder folder_;
    std::string busAddress_;
    std::string xDisplay_;
    std::string xAuthority_;
    // The session's processes end in the reverse order of these lines,
    // Mutter first, and then the folder goes; so too where it fails to start.
    std::unique_ptr<ChildProcess> bus_;
    std::unique_ptr<ChildProcess> pipeWire_;
    std::unique_ptr<ChildProcess> wirePlumber_;
    std::unique_ptr<ChildProcess> mutter_;
};

}  // namespace e2e
