#pragma once

#include <cstdint>

namespace x11 {

// The code GetLastOSError reports from now on: an X error code.
void SetLastOSError(std::uint32_t code);

}  // namespace x11
