#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "harness/ChildProcess.h"
#include "harness/Geometry.h"
#include "harness/TemporaryFolder.h"

namespace e2e {

enum class GnomeDesktop {
    // GNOME's compositor on its own.
    Mutter,
    // GNOME Shell, which is Mutter with the shell's top bar, overview,
    // notifications and indicators, as a user logs in to it: on a system bus
    // (a stand-in of the test's own), its welcome dialog seen before, and out
    // of the overview in which it starts.
    Shell,
};
// What the test names the desktop by: "Mutter", "GnomeShell".
std::string Name(GnomeDesktop desktop);
// Whether the desktop is installed here; where it is not, the reason.
std::optional<std::string> Missing(GnomeDesktop desktop);

// GNOME's compositor, headless on a virtual monitor of its own, with its
// rootless Xwayland, in a session of the test's own: a session bus, and
// (unless left out) PipeWire and WirePlumber, all in a runtime folder that
// goes with it, with settings of its own. GNOME Shell's session runs as an
// unprivileged user when the test runs as root, as a user's does.
class HeadlessMutter {
public:
    explicit HeadlessMutter(ScreenSize output, bool pipeWire = true, GnomeDesktop desktop = GnomeDesktop::Mutter);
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
    GnomeDesktop Desktop() const { return desktop_; }
    pid_t MutterPid() const { return mutter_->Pid(); }
    // PipeWire's process; only where the session runs it.
    pid_t PipeWirePid() const { return pipeWire_->Pid(); }
    // The screen cast streams PipeWire holds now (Mutter's nodes).
    int CastNodes() const;
    std::string Log() const;

private:
    void StartShell(const ChildOptions& inSession);
    void LeaveOverview();
    // A file of the session's, in its folder, which its user owns with the
    // folders that lead to it.
    void WriteSessionFile(const std::filesystem::path& relative, const std::string& text) const;
    std::vector<std::string> AsSessionUser(std::vector<std::string> argv) const;

    ScreenSize output_;
    GnomeDesktop desktop_;
    TemporaryFolder folder_;
    std::string busAddress_;
    std::string xDisplay_;
    std::string xAuthority_;
    // The session's processes end in the reverse order of these lines,
    // Mutter first, and then the folder goes; so too where it fails to start.
    std::unique_ptr<ChildProcess> bus_;
    std::unique_ptr<ChildProcess> systemBus_;
    std::unique_ptr<ChildProcess> pipeWire_;
    std::unique_ptr<ChildProcess> wirePlumber_;
    std::unique_ptr<ChildProcess> mutter_;
};

}  // namespace e2e
