// What the tests of the Windows zip and installer share: files, folders and
// Wine's registry as this machine sees them, and one run of a Windows
// program on the end-to-end harness.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

#include "harness/TemporaryFolder.h"

namespace e2e {

// The one file in folder whose name ends as given; fails the test otherwise.
std::string OnlyFileIn(const std::string& folder, const std::string& ending);
// Every file and folder below root, as paths relative to it.
std::set<std::string> FilesUnder(const std::string& root);
std::string FileContents(const std::string& path);

// The values of a key of a prefix's user.reg (e.g. "Software\\Wine"), unescaped;
// none when the key is not there.
std::optional<std::map<std::string, std::string>> UserRegistryKey(const std::string& prefix, const std::string& key);

// Starts the program in the prefix on an Xvfb of its own and checks the
// window, a launched disc, the stop that erases it, and the close; the
// prefix's server is stopped afterwards.
void ExpectToRunLaunchAndStop(const std::string& prefix, const std::string& program);

}  // namespace e2e
