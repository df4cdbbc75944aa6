#pragma once

#include <memory>
#include <string>
#include <vector>

#include "harness/ChildProcess.h"
#include "harness/Geometry.h"

namespace e2e {

// An Xvfb of its own on a free display number, which it reports through
// -displayfd, so tests can run side by side. It does not reset when its last
// client leaves, so what a program drew stays for the test to read.
class XvfbServer {
public:
    // arguments go after the server's own, e.g. {"-extension", "MIT-SHM"}.
    explicit XvfbServer(ScreenSize size, int depth = 24, const std::vector<std::string>& arguments = {});

    // ":N"
    const std::string& DisplayName() const { return displayName_; }
    // Pulls the server away from under its clients.
    void Kill();
    std::string Log() const { return process_->StandardError(); }

private:
    std::unique_ptr<ChildProcess> process_;
    std::string displayName_;
};

}  // namespace e2e
