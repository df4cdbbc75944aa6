#pragma once

#include <memory>
#include <string>
#include <vector>

#include "harness/ChildProcess.h"
#include "harness/XConnection.h"

namespace e2e {

// The compositing managers the disc is judged under.
enum class CompositorKind { NoCompositor, PicomXrender, PicomGlx, Xcompmgr };

std::vector<std::string> CompositorCommand(CompositorKind kind);
std::string Name(CompositorKind kind);

// A compositing manager on the test's server: running once it owns the
// screen's compositing selection, gone once that selection is free again.
class Compositor {
public:
    Compositor(const XConnection& x, const std::string& displayName, CompositorKind kind);
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;
    ~Compositor();

    void Stop();

private:
    const XConnection& x_;
    std::unique_ptr<ChildProcess> process_;
};

bool CompositorRunning(const XConnection& x);

}  // namespace e2e
