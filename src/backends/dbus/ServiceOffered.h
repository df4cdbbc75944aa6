// Whether a desktop's service is on the session bus, for a launch to choose
// its mode by.
#pragma once

#include <chrono>
#include <string>

namespace dbus {

// What a look at a service found.
struct ServiceLook {
    // The interface answered with its version.
    bool Offered = false;
    // Where it did not while the service's name has an owner on the bus, the
    // owner's own error, "name: message": the desktop is there and lacks the
    // interface.
    std::string OwnerAnswered = {};
};

// The service's interface at path, known by its Version property of the
// given D-Bus type ('u', 'i'). Asks a bus of its own for the version and
// waits for the bus's greeting and the answer, at most limit in all: for
// setting up only, as a launch sets up its connection to the compositor.
// Not offered where there is no session bus, no such service, or either does
// not answer in time.
ServiceLook LookAtService(const char* service, const char* path, const char* interface, char versionType,
                          std::chrono::milliseconds limit);

inline bool ServiceOffered(const char* service, const char* path, const char* interface, char versionType,
                           std::chrono::milliseconds limit) {
    return LookAtService(service, path, interface, versionType, limit).Offered;
}

}  // namespace dbus
