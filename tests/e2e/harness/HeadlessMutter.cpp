#include "harness/HeadlessMutter.h"

#include <stdio.h>
#include <stdlib.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "harness/Eventually.h"
#include "harness/XServerStart.h"

namespace e2e {
namespace {

constexpr auto StartTimeout = std::chrono::seconds(20);
// How long a call on the session's buses may wait for its answer: a wait
// for a condition that asks it again and again stays near its own limit.
constexpr std::uint64_t CallTimeoutMicroseconds = 5'000'000;
constexpr const char* WaylandSocket = "wl-mutter";
// The user GNOME Shell's session runs as when the test is root: nobody.
constexpr uid_t SessionUser = 65534;
constexpr gid_t SessionGroup = 65534;
// GNOME Shell's session mode of the test's own.
constexpr const char* ShellMode = "streicher-test";

bool Root() {
    return geteuid() == 0;
}

// Whether PATH holds an executable of that name.
bool Installed(const std::string& program) {
    const char* path = getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (!folder.empty() && access((std::filesystem::path(folder) / program).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

template <typename Condition>
void WaitUntil(Condition&& condition, ChildProcess& process, const char* what) {
    bool held = false;
    Eventually(
        [&] {
            held = condition();
            return held || !process.Running();
        },
        StartTimeout, std::chrono::milliseconds(10));
    if (!held) {
        throw std::runtime_error(what);
    }
}

// What a command printed on stdout, run to its end.
std::string CommandOutput(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        throw std::system_error(errno, std::generic_category(), "popen " + command);
    }
    std::string out;
    char chunk[4096];
    for (std::size_t got; (got = fread(chunk, 1, sizeof chunk, pipe)) > 0;) {
        out.append(chunk, got);
    }
    pclose(pipe);
    return out;
}

std::string Program(GnomeDesktop desktop) {
    return desktop == GnomeDesktop::Mutter ? "mutter" : "gnome-shell";
}

// A connection to the bus at address; null where there is none.
sd_bus* Connect(const std::string& address) {
    sd_bus* bus = nullptr;
    if (sd_bus_new(&bus) >= 0 && sd_bus_set_address(bus, address.c_str()) >= 0 && sd_bus_set_bus_client(bus, 1) >= 0 &&
        sd_bus_set_method_call_timeout(bus, CallTimeoutMicroseconds) >= 0 && sd_bus_start(bus) >= 0) {
        return bus;
    }
    sd_bus_flush_close_unref(bus);
    return nullptr;
}

// Whether the name has an owner on the bus at address.
bool NameOwned(const std::string& address, const char* name) {
    sd_bus* bus = Connect(address);
    int owned = 0;
    sd_bus_message* reply = nullptr;
    if (bus != nullptr && sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                             "org.freedesktop.DBus", "NameHasOwner", nullptr, &reply, "s", name) >= 0) {
        sd_bus_message_read(reply, "b", &owned);
        sd_bus_message_unref(reply);
    }
    sd_bus_flush_close_unref(bus);
    return owned != 0;
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

}  // namespace

std::string Name(GnomeDesktop desktop) {
    return desktop == GnomeDesktop::Mutter ? "Mutter" : "GnomeShell";
}

std::optional<std::string> Missing(GnomeDesktop desktop) {
    const std::string program = Program(desktop);
    if (Installed(program)) {
        return std::nullopt;
    }
    return program + " is not installed";
}

HeadlessMutter::HeadlessMutter(ScreenSize output, bool pipeWire, GnomeDesktop desktop)
    : output_(output), desktop_(desktop), folder_("streicher-mutter") {
    const bool shell = desktop == GnomeDesktop::Shell;
    // A runtime folder belongs to its user alone.
    if (shell && Root() && chown(folder_.Path().c_str(), SessionUser, SessionGroup) != 0) {
        throw std::system_error(errno, std::generic_category(), "chown " + folder_.Path().string());
    }
    busAddress_ = "unix:path=" + (folder_.Path() / "bus").string();
    std::vector<std::string> session{"XDG_RUNTIME_DIR=" + folder_.Path().string(), "HOME=" + folder_.Path().string(),
                                     "DBUS_SESSION_BUS_ADDRESS=" + busAddress_};
    if (shell) {
        session.push_back("DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + (folder_.Path() / "system-bus").string());
    }
    const ChildOptions inSession{.Set = session,
                                 .Unset = {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "XDG_CONFIG_HOME",
                                           "PIPEWIRE_REMOTE", "PIPEWIRE_RUNTIME_DIR"},
                                 .InheritedFd = -1};
    try {
        std::vector<std::string> bus{"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + busAddress_};
        if (shell && Root()) {
            // The test, its judge and the program are root: the session's bus admits them too.
            WriteSessionFile("session-bus.conf",
                             "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig>\n"
                             "  <include>/usr/share/dbus-1/session.conf</include>\n"
                             "  <policy context=\"default\"><allow user=\"root\"/></policy>\n"
                             "</busconfig>\n");
            bus[1] = "--config-file=" + (folder_.Path() / "session-bus.conf").string();
        }
        bus_ = std::make_unique<ChildProcess>(AsSessionUser(bus), inSession);
        WaitUntil([&] { return std::filesystem::exists(folder_.Path() / "bus"); }, *bus_,
                  "the session bus did not start");
        if (shell) {
            // The system's bus, on which the session looks for the system's
            // services (and finds none of them): without one the shell exits.
            systemBus_ = std::make_unique<ChildProcess>(
                AsSessionUser({"dbus-daemon", "--system", "--nofork", "--nopidfile",
                               "--address=unix:path=" + (folder_.Path() / "system-bus").string()}),
                inSession);
            WaitUntil([&] { return std::filesystem::exists(folder_.Path() / "system-bus"); }, *systemBus_,
                      "the system bus did not start");
        }
        if (pipeWire) {
            pipeWire_ = std::make_unique<ChildProcess>(AsSessionUser({"pipewire"}), inSession);
            WaitUntil([&] { return std::filesystem::exists(folder_.Path() / "pipewire-0"); }, *pipeWire_,
                      "PipeWire did not start");
            wirePlumber_ = std::make_unique<ChildProcess>(AsSessionUser({"wireplumber"}), inSession);
        }
        if (shell) {
            StartShell(inSession);
        } else {
            // Where no X server has made the folder of X sockets yet, Mutter makes
            // it under its umask, which leaves it closed to every later Mutter
            // ("not writable"); an X server makes it open to all, as here.
            mutter_ = std::make_unique<ChildProcess>(
                std::vector<std::string>{"sh", "-c", "umask 0 && exec \"$0\" \"$@\"", "mutter", "--headless",
                                         "--wayland", "--virtual-monitor",
                                         std::to_string(output.Width) + "x" + std::to_string(output.Height),
                                         "--wayland-display", WaylandSocket},
                inSession);
        }
        // Mutter names its Xwayland's display once it listens there.
        const std::regex announced("Using public X11 display (:[0-9]+)");
        std::smatch found;
        WaitUntil(
            [&] {
                const std::string log = mutter_->StandardError();
                if (!std::regex_search(log, found, announced)) {
                    return false;
                }
                xDisplay_ = found[1];
                return true;
            },
            *mutter_, "Mutter did not start its Xwayland");
        for (const auto& entry : std::filesystem::directory_iterator(folder_.Path())) {
            if (entry.path().filename().string().rfind(".mutter-Xwaylandauth.", 0) == 0) {
                xAuthority_ = entry.path().string();
            }
        }
        WaitUntil([&] { return std::filesystem::exists(folder_.Path() / WaylandSocket); }, *mutter_,
                  "Mutter made no Wayland socket");
        // It takes its name for the screen cast a little after its sockets.
        WaitUntil([&] { return NameOwned(busAddress_, "org.gnome.Mutter.ScreenCast"); }, *mutter_,
                  "Mutter offers no screen cast on the session bus");
        if (shell) {
            LeaveOverview();
        }
    } catch (const std::exception& error) {
        throw std::runtime_error(std::string(error.what()) + "\nlog:\n" + Log());
    }
}

void HeadlessMutter::WriteSessionFile(const std::filesystem::path& relative, const std::string& text) const {
    std::filesystem::path path = folder_.Path();
    for (const auto& part : relative) {
        path /= part;
        if (path != folder_.Path() / relative) {
            std::filesystem::create_directory(path);
        } else {
            WriteFile(path, text);
        }
        if (desktop_ == GnomeDesktop::Shell && Root() && chown(path.c_str(), SessionUser, SessionGroup) != 0) {
            throw std::system_error(errno, std::generic_category(), "chown " + path.string());
        }
    }
}

std::vector<std::string> HeadlessMutter::AsSessionUser(std::vector<std::string> argv) const {
    if (desktop_ == GnomeDesktop::Shell && Root()) {
        argv.insert(argv.begin(), {"setpriv", "--reuid=" + std::to_string(SessionUser),
                                   "--regid=" + std::to_string(SessionGroup), "--clear-groups"});
    }
    return argv;
}

void HeadlessMutter::StartShell(const ChildOptions& inSession) {
    // The folder of X sockets belongs to root, open to all, as an X server
    // makes it: one that the session's user made would be refused by every
    // later Mutter of root's ("Wrong ownership").
    if (Root()) {
        MakeSocketFolder();
    }
    // As after a first login: its settings in a file of the session's own,
    // with the welcome tour seen, and the warning that there is no lock
    // screen given.
    WriteSessionFile("config/glib-2.0/settings/keyfile", "[org/gnome/shell]\nwelcome-dialog-last-shown-version='999'\n");
    WriteSessionFile(".local/share/gnome-shell/lock-warning-shown", "");
    // The user's session but for the clock in the top bar, whose every
    // minute would change the screen under the test's eyes.
    WriteSessionFile("share/gnome-shell/modes/" + std::string(ShellMode) + ".json",
                     R"({"parentMode": "user", "panel": {"left": ["activities"], "center": [], )"
                     R"("right": ["screenRecording", "screenSharing", "dwellClick", "a11y", "keyboard", "quickSettings"]}})");
    const char* dataFolders = getenv("XDG_DATA_DIRS");
    ChildOptions shell = inSession;
    shell.Set.push_back("XDG_CONFIG_HOME=" + (folder_.Path() / "config").string());
    shell.Set.push_back("GSETTINGS_BACKEND=keyfile");
    shell.Set.push_back("XDG_DATA_DIRS=" + (folder_.Path() / "share").string() + ":" +
                        (dataFolders != nullptr && *dataFolders != '\0' ? dataFolders : "/usr/local/share:/usr/share"));
    std::erase(shell.Unset, "XDG_CONFIG_HOME");
    mutter_ = std::make_unique<ChildProcess>(
        AsSessionUser({"sh", "-c", "umask 0 && exec \"$0\" \"$@\"", "gnome-shell", "--headless", "--wayland",
                       "--virtual-monitor", std::to_string(output_.Width) + "x" + std::to_string(output_.Height),
                       "--wayland-display", WaylandSocket, "--mode=" + std::string(ShellMode)}),
        shell);
}

// The shell starts in its overview, and says when it is up; out of it, the
// desktop shows its windows.
void HeadlessMutter::LeaveOverview() {
    WaitUntil([&] { return mutter_->StandardError().find("GNOME Shell started") != std::string::npos; }, *mutter_,
              "GNOME Shell did not finish starting");
    const std::unique_ptr<sd_bus, decltype(&sd_bus_flush_close_unref)> bus(Connect(busAddress_),
                                                                          &sd_bus_flush_close_unref);
    if (!bus) {
        throw std::runtime_error("cannot connect to the session bus");
    }
    sd_bus_error error = SD_BUS_ERROR_NULL;
    const int set = sd_bus_set_property(bus.get(), "org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell",
                                        "OverviewActive", &error, "b", 0);
    const std::string failure = error.message != nullptr ? error.message : "";
    sd_bus_error_free(&error);
    if (set < 0) {
        throw std::runtime_error("leaving GNOME Shell's overview: " + failure);
    }
    WaitUntil(
        [&] {
            int active = 1;
            return sd_bus_get_property_trivial(bus.get(), "org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell",
                                               "OverviewActive", nullptr, 'b', &active) >= 0 &&
                   active == 0;
        },
        *mutter_, "GNOME Shell stayed in its overview");
}

std::vector<std::string> HeadlessMutter::ClientEnvironment() const {
    return {"DISPLAY=" + xDisplay_, "XAUTHORITY=" + xAuthority_, "WAYLAND_DISPLAY=" + std::string(WaylandSocket),
            "XDG_RUNTIME_DIR=" + folder_.Path().string(), "DBUS_SESSION_BUS_ADDRESS=" + busAddress_};
}

int HeadlessMutter::CastNodes() const {
    const std::string nodes =
        CommandOutput("XDG_RUNTIME_DIR='" + folder_.Path().string() + "' pw-cli ls Node 2>/dev/null");
    // Mutter names each stream's node after its program.
    const std::string named = "node.name = \"" + Program(desktop_) + "\"";
    int count = 0;
    for (std::size_t at = 0; (at = nodes.find(named, at)) != std::string::npos; ++at) {
        ++count;
    }
    return count;
}

std::string HeadlessMutter::Log() const {
    std::string log;
    if (mutter_) {
        log += Program(desktop_) + ":\n" + mutter_->StandardError();
    }
    if (pipeWire_) {
        log += "pipewire:\n" + pipeWire_->StandardError();
    }
    if (wirePlumber_) {
        log += "wireplumber:\n" + wirePlumber_->StandardError();
    }
    return log;
}

}  // namespace e2e
