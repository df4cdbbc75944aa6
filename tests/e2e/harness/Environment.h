// A session's environment taken into the test's own process, for a client
// the test runs there (a reader, a shower) rather than as a program of its own.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

namespace e2e {

// Sets each NAME=value of assignments.
inline void EnterEnvironment(const std::vector<std::string>& assignments) {
    for (const std::string& assignment : assignments) {
        const auto equals = assignment.find('=');
        setenv(assignment.substr(0, equals).c_str(), assignment.substr(equals + 1).c_str(), 1);
    }
}

}  // namespace e2e
