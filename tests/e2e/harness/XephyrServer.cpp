/*
 * Brings up a Xephyr whose screen is a window on a private Xvfb of the same size, then puts it
 * under the shared watch.
 */
#include "harness/XephyrServer.h"

#include "harness/XServerStart.h"

namespace e2e {

XephyrServer::XephyrServer(ScreenSize size) : host_(size) {
    const std::string screen = std::to_string(size.Width) + "x" + std::to_string(size.Height);
    ChildOptions onHost;
    // Makes Xephyr a client of the host display while it serves its own.
    onHost.Set = {"DISPLAY=" + host_.DisplayName()};
    StartedXServer server = StartXServer({"Xephyr", "-noreset", "-nolisten", "tcp", "-screen", screen}, onHost,
                                         "Xephyr " + screen);
    process_ = std::move(server.Process);
    displayName_ = server.DisplayName;
    Watch();
}

}  // namespace e2e
