#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "harness/ChildProcess.h"
#include "harness/Geometry.h"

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
    ~HeadlessMutter();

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
    // Ends every process of the session and removes its folder.
    void End();

    ScreenSize output_;
    std::filesystem::path folder_;
    std::string busAddress_;
    std::string xDisplay_;
    std::string xAuthority_;
    std::unique_ptr<ChildProcess> bus_;
    std::unique_ptr<ChildProcess> pipeWire_;
    std::unique_ptr<ChildProcess> wirePlumber_;
    std::unique_ptr<ChildProcess> mutter_;
};

}  // namespace e2e
