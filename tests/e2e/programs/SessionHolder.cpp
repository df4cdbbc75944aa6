// A test's process as it holds a session, for the test that kills it: the
// program on an Xvfb with KWin's X11 compositor in a D-Bus session of its own,
// and sway with its Xwayland. It says "ready" on stderr once all are up, then
// waits to be killed.
#include <unistd.h>

#include <cstdio>

#include "harness/HeadlessCompositor.h"
#include "harness/StreicherSession.h"

int main() {
    e2e::SessionOptions options;
    options.Compositor = e2e::CompositorKind::KwinX11;
    const e2e::StreicherSession session(options);
    const e2e::HeadlessCompositor sway(e2e::WaylandCompositor::Sway, {320, 240});
    std::fputs("ready\n", stderr);
    for (;;) {
        pause();
    }
}
