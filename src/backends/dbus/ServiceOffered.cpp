#include "backends/dbus/ServiceOffered.h"

#include <systemd/sd-bus.h>

#include <cstdint>

#include "backends/dbus/Pointers.h"

namespace dbus {
namespace {

// Whether the error came from the service's owner rather than from the bus
// or from the wait: the bus answers for a name nobody owns, and sd-bus
// itself for a call that timed out or lost its connection.
bool FromOwner(sd_bus* bus, const char* service, const sd_bus_error& error) {
    if (sd_bus_error_has_names(&error, SD_BUS_ERROR_SERVICE_UNKNOWN, SD_BUS_ERROR_NAME_HAS_NO_OWNER,
                               SD_BUS_ERROR_TIMEOUT, SD_BUS_ERROR_NO_REPLY, SD_BUS_ERROR_DISCONNECTED)) {
        return false;
    }
    sd_bus_error asked = SD_BUS_ERROR_NULL;
    sd_bus_message* answer = nullptr;
    const int got = sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                       "NameHasOwner", &asked, &answer, "s", service);
    sd_bus_error_free(&asked);
    const MessagePtr owned(answer);
    int hasOwner = 0;
    return got >= 0 && sd_bus_message_read(answer, "b", &hasOwner) >= 0 && hasOwner != 0;
}

}  // namespace

ServiceLook LookAtService(const char* service, const char* path, const char* interface, char versionType,
                          std::chrono::milliseconds limit) {
    sd_bus* opened = nullptr;
    if (sd_bus_open_user(&opened) < 0) {
        return {};
    }
    const BusPtr bus(opened);
    const auto microseconds = std::chrono::duration_cast<std::chrono::microseconds>(limit).count();
    if (sd_bus_set_method_call_timeout(bus.get(), static_cast<std::uint64_t>(microseconds > 0 ? microseconds : 1)) <
        0) {
        return {};
    }
    sd_bus_error error = SD_BUS_ERROR_NULL;
    // Room for any of the basic types a version comes in.
    std::uint64_t version = 0;
    const int got =
        sd_bus_get_property_trivial(bus.get(), service, path, interface, "Version", &error, versionType, &version);
    ServiceLook look{.Offered = got >= 0, .OwnerAnswered = {}};
    if (got < 0 && sd_bus_error_is_set(&error) && FromOwner(bus.get(), service, error)) {
        look.OwnerAnswered = std::string(error.name) + (error.message != nullptr ? std::string(": ") + error.message : "");
    }
    sd_bus_error_free(&error);
    return look;
}

}  // namespace dbus
