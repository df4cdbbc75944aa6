#include "harness/Compositor.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include "harness/Eventually.h"
#include "harness/Windows.h"

namespace e2e {
namespace {

template <typename Condition>
void WaitUntil(Condition condition, const char* what, ChildProcess* process) {
    bool ended = false;
    const bool held = Eventually(
        [&] {
            ended = process != nullptr && !process->Running();
            return ended || condition();
        },
        std::chrono::seconds(10));
    if (!held || ended) {
        throw std::runtime_error(std::string(what) +
                                 (process != nullptr ? ":\n" + process->StandardError() : std::string()));
    }
}

std::vector<std::string> InSession(std::vector<std::string> command) {
    command.insert(command.begin(), "dbus-run-session");
    return command;
}

}  // namespace

std::vector<std::string> CompositorCommand(CompositorKind kind) {
    switch (kind) {
    case CompositorKind::PicomXrender:
        return {"picom", "--backend", "xrender", "--config", "/dev/null"};
    case CompositorKind::PicomGlx:
        return {"picom", "--backend", "glx", "--config", "/dev/null"};
    case CompositorKind::PicomShadowsFading:
        return {"picom", "--backend", "xrender", "--config", "/dev/null", "--shadow", "--fading"};
    case CompositorKind::Xcompmgr:
        return {"xcompmgr"};
    case CompositorKind::XcompmgrShadows:
        return {"xcompmgr", "-c"};
    case CompositorKind::XcompmgrShadowsFading:
        return {"xcompmgr", "-cfF"};
    case CompositorKind::Mutter:
        return InSession({"mutter", "--x11", "--replace", "--sm-disable"});
    case CompositorKind::Muffin:
        return InSession({"muffin", "--replace", "--sm-disable"});
    case CompositorKind::Marco:
        return InSession({"marco", "--composite", "--replace"});
    case CompositorKind::Xfwm4:
        return InSession({"xfwm4", "--compositor=on", "--replace"});
    case CompositorKind::KwinX11:
        return InSession({"kwin_x11", "--replace"});
    case CompositorKind::Compiz:
        // Its decorator runs beside it, started first (see Compositor).
        return InSession({"compiz", "--replace", "decoration", "move", "place"});
    case CompositorKind::NoCompositor:
        break;
    }
    return {};
}

std::string Name(CompositorKind kind) {
    switch (kind) {
    case CompositorKind::PicomXrender:
        return "PicomXrender";
    case CompositorKind::PicomGlx:
        return "PicomGlx";
    case CompositorKind::PicomShadowsFading:
        return "PicomShadowsFading";
    case CompositorKind::Xcompmgr:
        return "Xcompmgr";
    case CompositorKind::XcompmgrShadows:
        return "XcompmgrShadows";
    case CompositorKind::XcompmgrShadowsFading:
        return "XcompmgrShadowsFading";
    case CompositorKind::Mutter:
        return "Mutter";
    case CompositorKind::Muffin:
        return "Muffin";
    case CompositorKind::Marco:
        return "Marco";
    case CompositorKind::Xfwm4:
        return "Xfwm4";
    case CompositorKind::KwinX11:
        return "KwinX11";
    case CompositorKind::Compiz:
        return "Compiz";
    case CompositorKind::NoCompositor:
        break;
    }
    return "NoCompositor";
}

int Tolerance(CompositorKind kind) {
    return kind == CompositorKind::Mutter || kind == CompositorKind::Muffin ? 3 : 0;
}

bool CompositorRunning(const XConnection& x) {
    return XGetSelectionOwner(x.Get(), x.Intern("_NET_WM_CM_S0")) != None;
}

namespace {

// A decorator announces itself on the root with a window of its own, and
// puts the frames it draws there beside it.
bool DecoratorRunning(const XConnection& x) {
    const auto check = LongProperty(x, x.Root(), "_COMPIZ_SUPPORTING_DM_CHECK");
    XWindowAttributes attributes;
    return check && check->size() == 1 && LongProperty(x, x.Root(), "_COMPIZ_WINDOW_DECOR_ACTIVE") &&
           XGetWindowAttributes(x.Get(), static_cast<Window>(check->front()), &attributes) != 0;
}

}  // namespace

Compositor::Compositor(const XConnection& x, const std::string& displayName, CompositorKind kind)
    : x_(x), folder_("streicher-compositor") {
    const std::filesystem::path& folder = folder_.Path();
    ChildOptions options;
    // An X11 session, which muffin 6.4 and later refuse to run without
    // being told; Mesa's software renderer, so that GL compositors run on a
    // virtual screen; Qt on X for KWin; GSettings in memory and every other setting
    // in a folder of this run's own, so every run starts from the desktops'
    // defaults and none sees another's: KWin marks OpenGL unsafe in its
    // settings while it sets it up, and one started meanwhile beside it on
    // the same settings would not composite.
    options.Set = {"DISPLAY=" + displayName,
                   "XDG_SESSION_TYPE=x11",
                   "LIBGL_ALWAYS_SOFTWARE=1",
                   "QT_QPA_PLATFORM=xcb",
                   "GSETTINGS_BACKEND=memory",
                   "XDG_CONFIG_HOME=" + (folder / "config").string(),
                   "XDG_DATA_HOME=" + (folder / "data").string(),
                   "XDG_RUNTIME_DIR=" + folder.string()};
    options.Unset = {"DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY"};
    if (kind == CompositorKind::Compiz) {
        // A compiz that finds no decorator when it starts launches one of
        // its own, in a session of its own that outlives the test's, and
        // that one replaces the test's: compiz then draws frames from
        // pixmaps the replaced decorator has freed, and gives the screen
        // up to a fallback window manager, or leaves windows unpainted.
        // So the decorator comes first, and compiz finds it there.
        decorator_ = std::make_unique<ChildProcess>(InSession({"gtk-window-decorator", "--replace"}), options);
        WaitUntil([&] { return DecoratorRunning(x_); }, "the decorator did not announce itself", decorator_.get());
    }
    process_ = std::make_unique<ChildProcess>(CompositorCommand(kind), options);
    WaitUntil([&] { return CompositorRunning(x_); }, "the compositor did not take the screen", process_.get());
}

Compositor::~Compositor() = default;

void Compositor::Stop() {
    process_.reset();
    decorator_.reset();
    WaitUntil([&] { return !CompositorRunning(x_); }, "the compositor's selection stayed taken", nullptr);
}

}  // namespace e2e
