#include "harness/HeadlessCompositor.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "harness/Eventually.h"
#include "harness/InstalledKWin.h"
#include "harness/OutputConfiguration.h"
#include "harness/VirtualPointer.h"
#include "harness/XConnection.h"
#include "harness/XServerStart.h"

namespace e2e {
namespace {

// The user a compositor runs as when the test is root: nobody.
constexpr uid_t CompositorUser = 65534;
constexpr gid_t CompositorGroup = 65534;
constexpr auto StartTimeout = std::chrono::seconds(20);

bool Root() {
    return geteuid() == 0;
}

std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The command a compositor runs once its Xwayland is up, which tells its
// DISPLAY in the file, whole once there.
std::string TellDisplay(const std::filesystem::path& told) {
    // The compositor's Xwayland admits only its own user; the test and the
    // program may be another.
    return "sh -c 'xhost +local: >/dev/null; printf %s \"$DISPLAY\" > " + told.string() + ".new && mv " +
           told.string() + ".new " + told.string() + "'";
}

}  // namespace

bool CompositorInstalled(WaylandCompositor kind) {
    const char* program = kind == WaylandCompositor::Sway     ? "sway"
                          : kind == WaylandCompositor::Labwc  ? "labwc"
                          : kind == WaylandCompositor::Wayfire ? "wayfire"
                          : kind == WaylandCompositor::Weston ? "weston"
                                                              : "kwin_wayland";
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        if (end > start && access((folders.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

HeadlessCompositor::HeadlessCompositor(WaylandCompositor kind, ScreenSize output, int scale, std::string transform,
                                       const std::vector<std::filesystem::path>& installed)
    : kind_(kind),
      output_(output),
      scale_(scale),
      transform_(std::move(transform)),
      folder_("streicher-wayland") {
    // A runtime folder belongs to its user alone. KWin runs as the test's
    // user: its screenshots go to the callers it knows by their executables.
    if (Root() && kind != WaylandCompositor::KWin &&
        chown(folder_.Path().c_str(), CompositorUser, CompositorGroup) != 0) {
        throw std::system_error(errno, std::generic_category(), "chown " + folder_.Path().string());
    }
    // The folder of X's sockets, as a booting system makes it, before any
    // Xwayland starts: wlroots' compositors, which run as another user,
    // would make it their user's without the sticky bit, which every later
    // Mutter refuses; KWin 6 does not make it at all.
    MakeSocketFolder();
    try {
        if (kind == WaylandCompositor::Sway) {
            StartSway();
        } else if (kind == WaylandCompositor::Labwc) {
            StartLabwc();
        } else if (kind == WaylandCompositor::Wayfire) {
            StartWayfire();
        } else if (kind == WaylandCompositor::Weston) {
            StartWeston();
        } else {
            StartKWin(installed);
        }
    } catch (const std::exception& error) {
        throw std::runtime_error(std::string(error.what()) + "\ncompositor log:\n" + Log());
    }
}

HeadlessCompositor::~HeadlessCompositor() {
    pointer_.reset();
    xwayland_.reset();
    compositor_.reset();
    pipewire_.reset();
    busDaemon_.reset();
}

std::vector<std::string> HeadlessCompositor::AsCompositorUser(std::vector<std::string> argv) const {
    if (Root()) {
        argv.insert(argv.begin(), {"setpriv", "--reuid=" + std::to_string(CompositorUser),
                                   "--regid=" + std::to_string(CompositorGroup), "--clear-groups"});
    }
    return argv;
}

std::vector<std::string> HeadlessCompositor::ClientEnvironment() const {
    std::vector<std::string> environment{"DISPLAY=" + xDisplay_, "WAYLAND_DISPLAY=" + waylandSocket_,
                                         "XDG_RUNTIME_DIR=" + folder_.Path().string()};
    if (!sessionBus_.empty()) {
        environment.push_back("DBUS_SESSION_BUS_ADDRESS=" + sessionBus_);
    }
    return environment;
}

std::string HeadlessCompositor::Log() const {
    std::string log;
    if (compositor_) {
        log += compositor_->StandardError();
    }
    if (xwayland_) {
        log += "Xwayland:\n" + xwayland_->StandardError();
    }
    if (pipewire_) {
        log += "pipewire:\n" + pipewire_->StandardError();
    }
    return log;
}

void HeadlessCompositor::StartSway() {
    const std::filesystem::path config = File("sway.config");
    const std::filesystem::path display = File("x-display");
    {
        std::ofstream out(config);
        out << "output HEADLESS-1 resolution " << output_.Width * scale_ << "x" << output_.Height * scale_
            << " position 0 0 scale " << scale_ << " transform " << transform_ << "\n"
            << "default_border none\n"
            << "default_floating_border none\n"
            << "focus_follows_mouse no\n"
            << "exec " << TellDisplay(display) << "\n";
    }
    // sway's Xwayland looks at display numbers 0 to 32 only, and as another
    // user it cannot take over those that root's servers left when killed.
    if (Root()) {
        ClearStaleDisplays(33);
    }
    compositor_ = std::make_unique<ChildProcess>(
        AsCompositorUser({"sway", "-c", config.string()}),
        ChildOptions{.Set = {"XDG_RUNTIME_DIR=" + folder_.Path().string(), "HOME=" + folder_.Path().string(),
                             "WLR_BACKENDS=headless", "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1"},
                     .Unset = {"DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK", "XDG_CONFIG_HOME"}});
    WaitForSocket();
    WaitForXDisplay(display, "sway");
}

void HeadlessCompositor::StartLabwc() {
    const std::filesystem::path config = File("labwc");
    const std::filesystem::path display = File("x-display");
    std::filesystem::create_directories(config);
    // Centred as sway places them, no frames of its own (a window beneath
    // fills the output), the focus on a click only.
    std::ofstream(config / "rc.xml") << "<?xml version=\"1.0\"?>\n<labwc_config>\n"
                                     << "  <placement><policy>center</policy></placement>\n"
                                     << "  <focus><followMouse>no</followMouse></focus>\n"
                                     << "  <windowRules><windowRule title=\"*\" serverDecoration=\"no\"/></windowRules>\n"
                                     << "</labwc_config>\n";
    // wlroots' Xwayland looks at display numbers 0 to 32 only: see StartSway.
    if (Root()) {
        ClearStaleDisplays(33);
    }
    xtestPressesReach_ = false;
    compositor_ = std::make_unique<ChildProcess>(
        AsCompositorUser({"labwc", "-C", config.string(), "-s", TellDisplay(display)}),
        ChildOptions{.Set = {"XDG_RUNTIME_DIR=" + folder_.Path().string(), "HOME=" + folder_.Path().string(),
                             "WLR_BACKENDS=headless", "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1"},
                     .Unset = {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CONFIG_HOME"}});
    WaitForSocket();
    // labwc keeps no settings of outputs: a tool sets them once it runs.
    const ScreenSize pixels{output_.Width * scale_, output_.Height * scale_};
    ConfigureOutput(waylandSocket_, pixels, scale_, transform_);
    WaitForXDisplay(display, "labwc");
    // Xwayland's screen takes the output's logical size once the
    // compositor has told it.
    const bool turned = transform_.find("90") != std::string::npos || transform_.find("270") != std::string::npos;
    const ScreenSize logical = turned ? ScreenSize{output_.Height, output_.Width} : output_;
    EventuallyOrThrow(
        [&] {
            const XConnection x(xDisplay_);
            return DisplayWidth(x.Get(), DefaultScreen(x.Get())) == logical.Width &&
                   DisplayHeight(x.Get(), DefaultScreen(x.Get())) == logical.Height;
        },
        StartTimeout, "labwc's Xwayland did not take the output's size");
    ParkPointer();
}

void HeadlessCompositor::StartWayfire() {
    const std::filesystem::path config = File("wayfire.ini");
    const std::filesystem::path display = File("x-display");
    std::ofstream(config) << "[core]\nplugins = autostart place\nxwayland = true\n"
                          << "[place]\nmode = center\n"
                          << "[output:HEADLESS-1]\nmode = " << output_.Width * scale_ << "x" << output_.Height * scale_
                          << "\nposition = 0,0\nscale = " << scale_ << "\ntransform = " << transform_ << "\n"
                          << "[autostart]\nautostart_wf_shell = false\ntell = " << TellDisplay(display) << "\n";
    // wlroots' Xwayland looks at display numbers 0 to 32 only: see StartSway.
    if (Root()) {
        ClearStaleDisplays(33);
    }
    xtestPressesReach_ = false;
    compositor_ = std::make_unique<ChildProcess>(
        AsCompositorUser({"wayfire", "-c", config.string()}),
        ChildOptions{.Set = {"XDG_RUNTIME_DIR=" + folder_.Path().string(), "HOME=" + folder_.Path().string(),
                             "WLR_BACKENDS=headless", "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1"},
                     .Unset = {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CONFIG_HOME"}});
    WaitForSocket();
    WaitForXDisplay(display, "Wayfire");
    ParkPointer();
}

void HeadlessCompositor::SetOutput(ScreenSize pixels, int scale, const std::string& transform) const {
    if (kind_ == WaylandCompositor::Labwc || kind_ == WaylandCompositor::Wayfire) {
        ConfigureOutput(waylandSocket_, pixels, scale, transform);
    } else {
        SwayCommand("output HEADLESS-1 resolution " + std::to_string(pixels.Width) + "x" +
                    std::to_string(pixels.Height) + " scale " + std::to_string(scale) + " transform " + transform);
    }
}

VirtualPointer& HeadlessCompositor::Pointer() const {
    if (!pointer_) {
        pointer_ = std::make_unique<VirtualPointer>(*this);
    }
    return *pointer_;
}

void HeadlessCompositor::ParkPointer() const {
    Pointer().MoveTo({output_.Width - 1, output_.Height - 1});
}

void HeadlessCompositor::StartWeston() {
    compositor_ = std::make_unique<ChildProcess>(
        AsCompositorUser({"weston", "--backend=headless-backend.so", "--use-pixman",
                          "--width=" + std::to_string(output_.Width * scale_),
                          "--height=" + std::to_string(output_.Height * scale_),
                          "--scale=" + std::to_string(scale_), "--socket=wayland-0", "--idle-time=0"}),
        ChildOptions{.Set = {"XDG_RUNTIME_DIR=" + folder_.Path().string(), "HOME=" + folder_.Path().string()},
                     .Unset = {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CONFIG_HOME"}});
    WaitForSocket();
    StartedXServer xwayland = StartXServer(
        AsCompositorUser({"Xwayland", "-rootless", "-ac", "-noreset", "-nolisten", "tcp"}),
        ChildOptions{.Set = {"XDG_RUNTIME_DIR=" + folder_.Path().string(), "WAYLAND_DISPLAY=" + waylandSocket_},
                     .Unset = {"DISPLAY"}},
        "Xwayland on weston");
    xwayland_ = std::move(xwayland.Process);
    xDisplay_ = xwayland.DisplayName;
}

void HeadlessCompositor::StartKWin(const std::vector<std::filesystem::path>& installed) {
    // A session bus of its own, whose address the daemon tells through a pipe.
    int address[2];
    if (pipe2(address, O_CLOEXEC) != 0) {
        throw std::system_error(errno, std::generic_category(), "pipe2");
    }
    busDaemon_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--nopidfile",
                                 "--print-address=" + std::to_string(address[1])},
        ChildOptions{.Set = {}, .Unset = {}, .InheritedFd = address[1]});
    close(address[1]);
    pollfd told{address[0], POLLIN, 0};
    char c = 0;
    while (poll(&told, 1, static_cast<int>(StartTimeout.count() * 1000)) == 1 && read(address[0], &c, 1) == 1 &&
           c != '\n') {
        sessionBus_ += c;
    }
    close(address[0]);
    if (sessionBus_.empty()) {
        throw std::runtime_error("dbus-daemon told no address: " + busDaemon_->StandardError());
    }

    // The test's own program judges what KWin shows and moves its pointer:
    // KWin hands both only to a program a desktop entry names.
    const std::filesystem::path judge = File("judge");
    std::filesystem::create_directories(judge / "share" / "applications");
    {
        std::ofstream entry(judge / "share" / "applications" / "streicher-e2e-judge.desktop");
        entry << "[Desktop Entry]\nType=Application\nName=Judge\nExec="
              << std::filesystem::canonical("/proc/self/exe").string() << "\n"
              << "X-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2\n"
              << "X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n";
    }
    std::string dataDirs;
    std::string path;
    for (const auto& prefix : installed) {
        dataDirs += (prefix / "share").string() + ":";
        path += (prefix / "bin").string() + ":";
    }
    dataDirs += (judge / "share").string() + ":/usr/local/share:/usr/share";
    const char* systemPath = std::getenv("PATH");
    path += systemPath != nullptr ? systemPath : "/usr/bin:/bin";
    // No animations: a window is there in the first frame that shows it.
    std::filesystem::create_directories(File("config"));
    std::ofstream(File("config") / "kdeglobals") << "[KDE]\nAnimationDurationFactor=0\n";
    // KWin 6.7 holds XTest input on Xwayland back until the user allows it
    // remote control, as a user allows it once for good.
    std::ofstream(File("config") / "kwinrc") << "[Xwayland]\nXwaylandEisNoPrompt=true\n";
    const bool plasma6 = InstalledKWinMajor() >= 6;
    ChildOptions session{
        .Set = {"XDG_RUNTIME_DIR=" + folder_.Path().string(), "HOME=" + folder_.Path().string(),
                "XDG_CONFIG_HOME=" + File("config").string(), "XDG_CACHE_HOME=" + File("cache").string(),
                "XDG_DATA_DIRS=" + dataDirs, "PATH=" + path, "DBUS_SESSION_BUS_ADDRESS=" + sessionBus_},
        .Unset = {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "XDG_DATA_HOME", "XDG_CONFIG_DIRS",
                  "KWIN_SCREENSHOT_NO_PERMISSION_CHECKS"}};
    if (plasma6) {
        // A Plasma 6 session reads its applications menu, plasma-workspace's
        // plasma-applications.menu: without a menu, KDE's service cache of
        // KDE Frameworks 6.13 takes in no application at all.
        session.Set.push_back("XDG_MENU_PREFIX=plasma-");
    } else {
        session.Unset.push_back("XDG_MENU_PREFIX");
    }
    // What a login does: KDE's service cache learns the installed entries.
    RunCommand({plasma6 ? "kbuildsycoca6" : "kbuildsycoca5", "--noincremental"}, session);
    pipewire_ = std::make_unique<ChildProcess>(std::vector<std::string>{"pipewire"}, session);

    // The installed kwin_wayland has file capabilities, which an ordinary
    // user may not exec; a copy has none. KWin 6 loads its own Qt platform
    // plugin only under the name kwin_wayland.
    const std::filesystem::path kwin = File("kwin_wayland");
    std::filesystem::copy_file("/usr/bin/kwin_wayland", kwin);
    const std::filesystem::path display = File("x-display");
    const std::filesystem::path tell = File("tell-display");
    std::ofstream(tell) << "#!/bin/sh\nprintf %s \"$DISPLAY\" > " << display.string() << ".new && mv "
                        << display.string() << ".new " << display.string() << "\n";
    std::filesystem::permissions(tell, std::filesystem::perms::owner_all);
    std::vector<std::string> argv{kwin.string(),
                                  "--virtual",
                                  "--xwayland",
                                  "--socket",
                                  "wayland-kwin",
                                  "--width",
                                  std::to_string(output_.Width * scale_),
                                  "--height",
                                  std::to_string(output_.Height * scale_),
                                  "--no-lockscreen",
                                  "--no-global-shortcuts",
                                  "--no-kactivities"};
    if (scale_ != 1) {
        argv.insert(argv.end(), {"--scale", std::to_string(scale_)});
    }
    // Run once its Xwayland is up, with its DISPLAY.
    argv.push_back(tell.string());
    compositor_ = std::make_unique<ChildProcess>(argv, session);
    WaitForSocket();
    WaitForXDisplay(display, "KWin");
}

void HeadlessCompositor::WaitForXDisplay(const std::filesystem::path& told, const std::string& compositor) {
    if (!Eventually([&] { return std::filesystem::exists(told) || !compositor_->Running(); }, StartTimeout) ||
        !std::filesystem::exists(told)) {
        throw std::runtime_error(compositor + " did not start its Xwayland");
    }
    xDisplay_ = ReadWhole(told);
    // sway runs the command even when its Xwayland did not start, with no
    // DISPLAY.
    if (xDisplay_.empty()) {
        throw std::runtime_error(compositor + "'s Xwayland did not come up: it told no display");
    }
}

void HeadlessCompositor::WaitForSocket() {
    const auto listening = [&] {
        for (const auto& entry : std::filesystem::directory_iterator(folder_.Path())) {
            const std::string name = entry.path().filename().string();
            // The lock file comes first; the socket once it listens.
            if (name.rfind("wayland-", 0) == 0 && entry.is_socket()) {
                waylandSocket_ = entry.path().string();
                return true;
            }
        }
        return false;
    };
    if (!Eventually([&] { return listening() || !compositor_->Running(); }, StartTimeout) || waylandSocket_.empty()) {
        throw std::runtime_error("the compositor made no Wayland socket");
    }
}

void HeadlessCompositor::SwayCommand(const std::string& command) const {
    std::string socket;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Path())) {
        if (entry.path().filename().string().rfind("sway-ipc.", 0) == 0) {
            socket = entry.path().string();
        }
    }
    RunCommand({"swaymsg", "-s", socket, command}, {});
}

}  // namespace e2e
