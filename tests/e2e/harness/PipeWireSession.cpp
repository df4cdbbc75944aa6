/*
 * Starts a session bus, PipeWire and WirePlumber as child processes that share one temporary
 * folder as runtime folder and home. The order matters: the bus and PipeWire are each awaited by
 * the socket they put in the folder before the next child starts. ClientEnvironment and Enter
 * point clients at those same sockets.
 */
#include "harness/Environment.h"
#include "harness/PipeWireSession.h"

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "harness/Eventually.h"

namespace e2e {
namespace {

constexpr auto StartTimeout = std::chrono::seconds(20);

}  // namespace

PipeWireSession::PipeWireSession() : folder_("streicher-pipewire") {
    busAddress_ = "unix:path=" + (folder_.Path() / "bus").string();
    // The unset variables would lead the children to the surrounding desktop's display,
    // configuration or PipeWire.
    const ChildOptions inSession{.Set = {"XDG_RUNTIME_DIR=" + folder_.Path().string(),
                                         "HOME=" + folder_.Path().string(), "DBUS_SESSION_BUS_ADDRESS=" + busAddress_},
                                 .Unset = {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CONFIG_HOME", "PIPEWIRE_REMOTE",
                                           "PIPEWIRE_RUNTIME_DIR"},
                                 .InheritedFd = -1};
    try {
        bus_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + busAddress_},
            inSession);
        EventuallyOrThrow([&] { return std::filesystem::exists(folder_.Path() / "bus"); }, StartTimeout,
                          "the session bus did not start");
        pipeWire_ = std::make_unique<ChildProcess>(std::vector<std::string>{"pipewire"}, inSession);
        EventuallyOrThrow([&] { return std::filesystem::exists(folder_.Path() / "pipewire-0"); }, StartTimeout,
                          "PipeWire did not start");
        // Comes last because it is a client of PipeWire and connects to the socket just awaited.
        wirePlumber_ = std::make_unique<ChildProcess>(std::vector<std::string>{"wireplumber"}, inSession);
    } catch (const std::exception& error) {
        // The log is read here because the children are destroyed with the members once the
        // constructor throws.
        throw std::runtime_error(std::string(error.what()) + "\nlog:\n" + Log());
    }
}

std::vector<std::string> PipeWireSession::ClientEnvironment() const {
    return {"XDG_RUNTIME_DIR=" + folder_.Path().string(), "DBUS_SESSION_BUS_ADDRESS=" + busAddress_};
}

void PipeWireSession::Enter() const {
    EnterEnvironment(ClientEnvironment());
    // Either variable would override the runtime folder when a PipeWire client looks for its
    // socket.
    unsetenv("PIPEWIRE_REMOTE");
    unsetenv("PIPEWIRE_RUNTIME_DIR");
}

std::string PipeWireSession::Log() const {
    std::string log;
    // The constructor's catch calls this too, when either process may not have been made yet.
    if (pipeWire_) {
        log += "pipewire:\n" + pipeWire_->StandardError();
    }
    if (wirePlumber_) {
        log += "wireplumber:\n" + wirePlumber_->StandardError();
    }
    return log;
}

}  // namespace e2e
