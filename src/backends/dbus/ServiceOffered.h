// Whether a desktop's service is on the session bus, for a launch to choose
// its mode by.
#pragma once

#include <chrono>

namespace dbus {

// The service's interface at path, known by its Version property of the
// given D-Bus type ('u', 'i'). Asks a bus of its own for the version and
// waits for the bus's greeting and the answer, at most limit in all: for
// setting up only, as a launch sets up its connection to the compositor.
// False where there is no session bus, no such service, or either does not
// answer in time.
bool ServiceOffered(const char* service, const char* path, const char* interface, char versionType,
                    std::chrono::milliseconds limit);

}  // namespace dbus
