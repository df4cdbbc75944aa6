#pragma once

#include "harness/XvfbServer.h"

namespace e2e {

// Xvfb cannot change the size of its root; Xephyr can, as RandR asks
// (`xrandr -s 800x600`). This one shows its screen in a window on an Xvfb of
// its own and otherwise behaves as the Xvfb does.
class XephyrServer : public XServer {
public:
    explicit XephyrServer(ScreenSize size);
    // Ends before the server it shows its screen on.
    ~XephyrServer() override { process_.reset(); }

private:
    XvfbServer host_;
};

}  // namespace e2e
