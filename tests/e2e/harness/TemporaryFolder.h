#pragma once

#include <filesystem>
#include <string>

namespace e2e {

// A new, empty folder in the system's temporary one, named after prefix,
// removed with all it holds when this goes. Throws std::system_error where
// none can be made.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::string& prefix);
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder();

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace e2e
