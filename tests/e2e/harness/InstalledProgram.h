#pragma once

#include <filesystem>

namespace e2e {

// The prefix the program under test is installed into by its own install
// rules (cmake --install), once for the whole test run: bin/streicher and
// the desktop entry in share/applications, as a user installs it.
const std::filesystem::path& InstalledPrefix();

}  // namespace e2e
