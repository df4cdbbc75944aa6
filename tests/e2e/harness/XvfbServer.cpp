#include "harness/XvfbServer.h"

#include <signal.h>

#include <chrono>

#include "harness/XServerStart.h"

namespace e2e {

XvfbServer::XvfbServer(ScreenSize size, int depth, const std::vector<std::string>& arguments) {
    const std::string screen = std::to_string(size.Width) + "x" + std::to_string(size.Height) + "x" +
                               std::to_string(depth);
    std::vector<std::string> command{"Xvfb", "-noreset", "-nolisten", "tcp", "-screen", "0", screen};
    command.insert(command.end(), arguments.begin(), arguments.end());
    StartedXServer server = StartXServer(command, {}, "Xvfb " + screen);
    process_ = std::move(server.Process);
    displayName_ = server.DisplayName;
}

void XServer::Kill() {
    process_->Kill(SIGKILL);
    process_->WaitFor(std::chrono::seconds(5));
}

}  // namespace e2e
