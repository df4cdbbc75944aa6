#include "harness/HeadlessCompositor.h"

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "harness/Eventually.h"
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

}  // namespace

HeadlessCompositor::HeadlessCompositor(WaylandCompositor kind, ScreenSize output, int scale, std::string transform)
    : kind_(kind), output_(output), scale_(scale), transform_(std::move(transform)) {
    std::string pattern = (std::filesystem::temp_directory_path() / "streicher-wayland-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp");
    }
    folder_ = pattern;
    // A runtime folder belongs to its user alone.
    if (Root() && chown(folder_.c_str(), CompositorUser, CompositorGroup) != 0) {
        throw std::system_error(errno, std::generic_category(), "chown " + folder_.string());
    }
    try {
        if (kind == WaylandCompositor::Sway) {
            StartSway();
        } else {
            StartWeston();
        }
    } catch (const std::exception& error) {
        throw std::runtime_error(std::string(error.what()) + "\ncompositor log:\n" + Log());
    }
}

HeadlessCompositor::~HeadlessCompositor() {
    xwayland_.reset();
    compositor_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::vector<std::string> HeadlessCompositor::AsCompositorUser(std::vector<std::string> argv) const {
    if (Root()) {
        argv.insert(argv.begin(), {"setpriv", "--reuid=" + std::to_string(CompositorUser),
                                   "--regid=" + std::to_string(CompositorGroup), "--clear-groups"});
    }
    return argv;
}

std::vector<std::string> HeadlessCompositor::ClientEnvironment() const {
    return {"DISPLAY=" + xDisplay_, "WAYLAND_DISPLAY=" + waylandSocket_, "XDG_RUNTIME_DIR=" + folder_.string()};
}

std::string HeadlessCompositor::Log() const {
    std::string log;
    if (compositor_) {
        log += compositor_->StandardError();
    }
    if (xwayland_) {
        log += "Xwayland:\n" + xwayland_->StandardError();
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
            // sway's Xwayland admits only its own user; the test and the
            // program may be another.
            << "exec sh -c 'xhost +local: >/dev/null; printf %s \"$DISPLAY\" > " << display.string()
            << ".new && mv " << display.string() << ".new " << display.string() << "'\n";
    }
    compositor_ = std::make_unique<ChildProcess>(
        AsCompositorUser({"sway", "-c", config.string()}),
        ChildOptions{.Set = {"XDG_RUNTIME_DIR=" + folder_.string(), "HOME=" + folder_.string(),
                             "WLR_BACKENDS=headless", "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1"},
                     .Unset = {"DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK", "XDG_CONFIG_HOME"}});
    WaitForSocket();
    if (!Eventually([&] { return std::filesystem::exists(display) || !compositor_->Running(); }, StartTimeout) ||
        !std::filesystem::exists(display)) {
        throw std::runtime_error("sway did not start its Xwayland");
    }
    xDisplay_ = ReadWhole(display);
}

void HeadlessCompositor::StartWeston() {
    compositor_ = std::make_unique<ChildProcess>(
        AsCompositorUser({"weston", "--backend=headless-backend.so", "--use-pixman",
                          "--width=" + std::to_string(output_.Width * scale_),
                          "--height=" + std::to_string(output_.Height * scale_),
                          "--scale=" + std::to_string(scale_), "--socket=wayland-0", "--idle-time=0"}),
        ChildOptions{.Set = {"XDG_RUNTIME_DIR=" + folder_.string(), "HOME=" + folder_.string()},
                     .Unset = {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CONFIG_HOME"}});
    WaitForSocket();
    StartedXServer xwayland = StartXServer(
        AsCompositorUser({"Xwayland", "-rootless", "-ac", "-noreset", "-nolisten", "tcp"}),
        ChildOptions{.Set = {"XDG_RUNTIME_DIR=" + folder_.string(), "WAYLAND_DISPLAY=" + waylandSocket_},
                     .Unset = {"DISPLAY"}},
        "Xwayland on weston");
    xwayland_ = std::move(xwayland.Process);
    xDisplay_ = xwayland.DisplayName;
}

void HeadlessCompositor::WaitForSocket() {
    const auto deadline = std::chrono::steady_clock::now() + StartTimeout;
    for (;;) {
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
            const std::string name = entry.path().filename().string();
            // The lock file comes first; the socket once it listens.
            if (name.rfind("wayland-", 0) == 0 && entry.is_socket()) {
                waylandSocket_ = entry.path().string();
                return;
            }
        }
        if (!compositor_->Running() || std::chrono::steady_clock::now() >= deadline) {
            throw std::runtime_error("the compositor made no Wayland socket");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void HeadlessCompositor::SwayCommand(const std::string& command) const {
    std::string socket;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
        if (entry.path().filename().string().rfind("sway-ipc.", 0) == 0) {
            socket = entry.path().string();
        }
    }
    RunCommand({"swaymsg", "-s", socket, command}, {});
}

}  // namespace e2e
