#include "harness/InstalledProgram.h"

#include <stdlib.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "harness/ChildProcess.h"

namespace e2e {
namespace {

// The prefix, removed when the test run ends.
class Prefix {
public:
    Prefix() {
        std::string pattern = (std::filesystem::temp_directory_path() / "streicher-installed-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::system_error(errno, std::generic_category(), "mkdtemp");
        }
        path_ = pattern;
        RunCommand({"cmake", "--install", STREICHER_E2E_BUILD_DIR, "--prefix", path_.string()}, {});
    }
    Prefix(const Prefix&) = delete;
    Prefix& operator=(const Prefix&) = delete;
    ~Prefix() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace

const std::filesystem::path& InstalledPrefix() {
    static const Prefix prefix;
    return prefix.Path();
}

}  // namespace e2e
