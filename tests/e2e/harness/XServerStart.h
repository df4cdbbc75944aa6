#pragma once

#include <memory>
#include <string>
#include <vector>

#include "harness/ChildProcess.h"

namespace e2e {

// An X server started on a free display number, which it reports through
// -displayfd once it accepts connections.
struct StartedXServer {
    std::unique_ptr<ChildProcess> Process;
    std::string DisplayName;  // ":N"
};

// argv is the server's command without -displayfd; throws when it does not
// come up. What names the server in the error messages: e.g. "Xvfb 640x480x24".
StartedXServer StartXServer(std::vector<std::string> argv, const ChildOptions& options, const std::string& what);

}  // namespace e2e
