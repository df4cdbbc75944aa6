#pragma once

#include <string>
#include <vector>

namespace e2e {

// The interfaces of the globals the compositor at the socket offers.
std::vector<std::string> OfferedGlobals(const std::string& waylandSocket);

}  // namespace e2e
