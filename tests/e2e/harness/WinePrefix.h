#pragma once

#include <string>
#include <vector>

#include "harness/ChildProcess.h"

namespace e2e {

// What a Windows program in the prefix runs with: quietly, without offers to
// download the .NET and HTML engines, and without menu entries on this
// machine's desktop for the shortcuts it makes.
ChildOptions WineEnvironment(const std::string& prefix);
// The command that starts a Windows program (given by its path here) in the prefix.
std::vector<std::string> WineCommand(const std::string& prefix, const std::string& program);
// Waits until every program in the prefix has ended, and its server with them.
void WaitForWine(const std::string& prefix);
// Stops the prefix's server and whatever still runs in it.
void StopWineServer(const std::string& prefix);

}  // namespace e2e
