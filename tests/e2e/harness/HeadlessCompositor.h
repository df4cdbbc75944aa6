#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "harness/ChildProcess.h"
#include "harness/Geometry.h"
#include "harness/TemporaryFolder.h"

namespace e2e {

class VirtualPointer;

enum class WaylandCompositor {
    // sway with its own Xwayland, which it manages as a window manager would.
    Sway,
    // labwc with its own Xwayland, which it manages as a window manager
    // would; its output set through wlr-output-management.
    Labwc,
    // Wayfire with its own Xwayland, with no plugins but those that start
    // the test's command and centre new windows.
    Wayfire,
    // Weston, with an Xwayland of the test's own that no window manager serves.
    Weston,
    // KDE Plasma's KWin with its own Xwayland, in a D-Bus session of its own,
    // knowing the desktop entries of the folders it is given, as after a login.
    KWin,
};

// Whether the compositor's program is installed.
bool CompositorInstalled(WaylandCompositor kind);

// A Wayland compositor on a headless output of its own, rendering in software,
// with a rootless Xwayland, so that tests can run side by side. It runs as an
// unprivileged user when the test runs as root (sway refuses root), in a
// runtime folder of its own, which goes with it.
class HeadlessCompositor {
public:
    // transform (sway, labwc and Wayfire): how the output is turned or flipped, in
    // sway's words ("90", "flipped-180", ...); `output` is its unturned size.
    // installed: prefixes (with bin and share/applications) of programs the
    // desktop knows, as it knows what lies in /usr; KWin only. The test's own
    // program is among them, with the interfaces of KWin's that a judge
    // needs: its screenshots and its fake input.
    HeadlessCompositor(WaylandCompositor kind, ScreenSize output, int scale = 1, std::string transform = "normal",
                       const std::vector<std::filesystem::path>& installed = {});
    HeadlessCompositor(const HeadlessCompositor&) = delete;
    HeadlessCompositor& operator=(const HeadlessCompositor&) = delete;
    ~HeadlessCompositor();

    // ":N", the Xwayland that X clients use.
    const std::string& XDisplayName() const { return xDisplay_; }
    // NAME=value for a client of both: DISPLAY, WAYLAND_DISPLAY, XDG_RUNTIME_DIR,
    // and under KWin DBUS_SESSION_BUS_ADDRESS.
    std::vector<std::string> ClientEnvironment() const;
    // The output's size in logical pixels, which is Xwayland's screen.
    ScreenSize Output() const { return output_; }
    int Scale() const { return scale_; }
    // A file of the test's own in the compositor's folder.
    std::filesystem::path File(const std::string& name) const { return folder_.Path() / name; }
    // The compositor's own socket.
    const std::string& WaylandSocket() const { return waylandSocket_; }
    // Whether XTest's presses on the compositor's Xwayland reach the X
    // window beneath the pointer: under labwc 0.20 they reach none, under
    // Wayfire the window beneath the one it shows; a virtual pointer's
    // presses reach the right one.
    bool XTestPressesReachWindows() const { return xtestPressesReach_; }
    // The one virtual pointer of the test's on the compositor, made at its
    // first use (sway 1.7's Xwayland ended when one came and went at once).
    VirtualPointer& Pointer() const;
    // Puts the compositor's pointer into the output's bottom-right corner,
    // where its cursor, which labwc draws into its captures, covers no pixel
    // a disc reaches (wlroots' compositors only).
    void ParkPointer() const;
    // Gives the output (sway, labwc, Wayfire) another size in its own pixels,
    // scale or turn, as a user's settings would while the desktop runs.
    void SetOutput(ScreenSize pixels, int scale, const std::string& transform) const;
    // sway's own command language, through swaymsg.
    void SwayCommand(const std::string& command) const;
    std::string Log() const;
    // The compositor's own process, for a test that stops it for a while.
    pid_t Pid() const { return compositor_->Pid(); }
    // The session bus KWin is on; empty under the others.
    const std::string& SessionBus() const { return sessionBus_; }

private:
    void StartSway();
    void StartLabwc();
    void StartWayfire();
    void StartWeston();
    void StartKWin(const std::vector<std::filesystem::path>& installed);
    // Waits for the compositor's socket in the folder, as it makes it.
    void WaitForSocket();
    // Waits for the file in which the command the compositor runs once its
    // Xwayland is up tells its DISPLAY.
    void WaitForXDisplay(const std::filesystem::path& told, const std::string& compositor);
    std::vector<std::string> AsCompositorUser(std::vector<std::string> argv) const;

    WaylandCompositor kind_;
    ScreenSize output_;
    int scale_;
    std::string transform_;
    TemporaryFolder folder_;
    std::string waylandSocket_;
    std::string xDisplay_;
    std::unique_ptr<ChildProcess> compositor_;
    mutable std::unique_ptr<VirtualPointer> pointer_;
    bool xtestPressesReach_ = true;
    std::unique_ptr<ChildProcess> xwayland_;
    std::unique_ptr<ChildProcess> busDaemon_;
    std::unique_ptr<ChildProcess> pipewire_;
    std::string sessionBus_;
};

}  // namespace e2e
