#include "harness/HeadlessMutter.h"

#include <stdio.h>
#include <systemd/sd-bus.h>

#include <chrono>
#include <regex>
#include <stdexcept>
#include <system_error>

#include "harness/Eventually.h"

namespace e2e {
namespace {

constexpr auto StartTimeout = std::chrono::seconds(20);
constexpr const char* WaylandSocket = "wl-mutter";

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

// Whether the name has an owner on the bus at address.
bool NameOwned(const std::string& address, const char* name) {
    sd_bus* bus = nullptr;
    int owned = 0;
    if (sd_bus_new(&bus) >= 0 && sd_bus_set_address(bus, address.c_str()) >= 0 && sd_bus_set_bus_client(bus, 1) >= 0 &&
        sd_bus_start(bus) >= 0) {
        sd_bus_message* reply = nullptr;
        if (sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                               "NameHasOwner", nullptr, &reply, "s", name) >= 0) {
            sd_bus_message_read(reply, "b", &owned);
            sd_bus_message_unref(reply);
        }
    }
    sd_bus_flush_close_unref(bus);
    return owned != 0;
}

}  // namespace

HeadlessMutter::HeadlessMutter(ScreenSize output, bool pipeWire) : output_(output), folder_("streicher-mutter") {
    busAddress_ = "unix:path=" + (folder_.Path() / "bus").string();
    const std::vector<std::string> session{"XDG_RUNTIME_DIR=" + folder_.Path().string(),
                                           "HOME=" + folder_.Path().string(),
                                           "DBUS_SESSION_BUS_ADDRESS=" + busAddress_};
    const ChildOptions inSession{.Set = session,
                                 .Unset = {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "XDG_CONFIG_HOME",
                                           "PIPEWIRE_REMOTE", "PIPEWIRE_RUNTIME_DIR"},
                                 .InheritedFd = -1};
    try {
        bus_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + busAddress_},
            inSession);
        WaitUntil([&] { return std::filesystem::exists(folder_.Path() / "bus"); }, *bus_,
                  "the session bus did not start");
        if (pipeWire) {
            pipeWire_ = std::make_unique<ChildProcess>(std::vector<std::string>{"pipewire"}, inSession);
            WaitUntil([&] { return std::filesystem::exists(folder_.Path() / "pipewire-0"); }, *pipeWire_,
                      "PipeWire did not start");
            wirePlumber_ = std::make_unique<ChildProcess>(std::vector<std::string>{"wireplumber"}, inSession);
        }
        // Where no X server has made the folder of X sockets yet, Mutter makes
        // it under its umask, which leaves it closed to every later Mutter
        // ("not writable"); an X server makes it open to all, as here.
        mutter_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"sh", "-c", "umask 0 && exec \"$0\" \"$@\"", "mutter", "--headless",
                                     "--wayland", "--virtual-monitor",
                                     std::to_string(output.Width) + "x" + std::to_string(output.Height),
                                     "--wayland-display", WaylandSocket},
            inSession);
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
    } catch (const std::exception& error) {
        throw std::runtime_error(std::string(error.what()) + "\nlog:\n" + Log());
    }
}

std::vector<std::string> HeadlessMutter::ClientEnvironment() const {
    return {"DISPLAY=" + xDisplay_, "XAUTHORITY=" + xAuthority_, "WAYLAND_DISPLAY=" + std::string(WaylandSocket),
            "XDG_RUNTIME_DIR=" + folder_.Path().string(), "DBUS_SESSION_BUS_ADDRESS=" + busAddress_};
}

int HeadlessMutter::CastNodes() const {
    const std::string nodes =
        CommandOutput("XDG_RUNTIME_DIR='" + folder_.Path().string() + "' pw-cli ls Node 2>/dev/null");
    // Mutter names each stream's node after itself.
    int count = 0;
    for (std::size_t at = 0; (at = nodes.find("node.name = \"mutter\"", at)) != std::string::npos; ++at) {
        ++count;
    }
    return count;
}

std::string HeadlessMutter::Log() const {
    std::string log;
    if (mutter_) {
        log += "mutter:\n" + mutter_->StandardError();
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
