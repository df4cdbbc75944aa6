/*
 * Installs the build into a temporary folder on the first request and hands out that same path
 * afterwards.
 */
#include "harness/InstalledProgram.h"

#include "harness/ChildProcess.h"
#include "harness/TemporaryFolder.h"

namespace e2e {
namespace {

// The prefix, removed when the test run ends.
class Prefix {
public:
    Prefix() : folder_("streicher-installed") {
        RunCommand({"cmake", "--install", STREICHER_E2E_BUILD_DIR, "--prefix", folder_.Path().string()}, {});
    }
    const std::filesystem::path& Path() const { return folder_.Path(); }

private:
    TemporaryFolder folder_;
};

}  // namespace

const std::filesystem::path& InstalledPrefix() {
    // A function-local static is built once, even with concurrent first callers, and destroyed at
    // normal process exit.
    static const Prefix prefix;
    return prefix.Path();
}

}  // namespace e2e
