#pragma once

#include <string>
#include <vector>

namespace e2e {

// The command that starts the program under test: STREICHER_E2E_PROGRAM when
// set, split at spaces (for example "wine build-win64/streicher.exe"), else
// the native build this suite was built with.
std::vector<std::string> ProgramCommand();
// The native build, for checks that only make sense for it (valgrind).
std::vector<std::string> NativeProgramCommand();

}  // namespace e2e
