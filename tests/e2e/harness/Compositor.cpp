#include "harness/Compositor.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include "harness/Eventually.h"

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

}  // namespace

std::vector<std::string> CompositorCommand(CompositorKind kind) {
    switch (kind) {
    case CompositorKind::PicomXrender:
        return {"picom", "--backend", "xrender", "--config", "/dev/null"};
    case CompositorKind::PicomGlx:
        return {"picom", "--backend", "glx", "--config", "/dev/null"};
    case CompositorKind::Xcompmgr:
        return {"xcompmgr"};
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
    case CompositorKind::Xcompmgr:
        return "Xcompmgr";
    case CompositorKind::NoCompositor:
        break;
    }
    return "NoCompositor";
}

bool CompositorRunning(const XConnection& x) {
    return XGetSelectionOwner(x.Get(), x.Intern("_NET_WM_CM_S0")) != None;
}

Compositor::Compositor(const XConnection& x, const std::string& displayName, CompositorKind kind) : x_(x) {
    ChildOptions options;
    // Mesa's software renderer, so that the GL backend runs on a virtual screen.
    options.Set = {"DISPLAY=" + displayName, "LIBGL_ALWAYS_SOFTWARE=1"};
    process_ = std::make_unique<ChildProcess>(CompositorCommand(kind), options);
    WaitUntil([&] { return CompositorRunning(x_); }, "the compositor did not take the screen", process_.get());
}

Compositor::~Compositor() = default;

void Compositor::Stop() {
    process_.reset();
    WaitUntil([&] { return !CompositorRunning(x_); }, "the compositor's selection stayed taken", nullptr);
}

}  // namespace e2e
