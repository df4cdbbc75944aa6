#include "backends/dbus/ServiceOffered.h"

#include <systemd/sd-bus.h>

#include <cstdint>

#include "backends/dbus/Pointers.h"

namespace dbus {

bool ServiceOffered(const char* service, const char* path, const char* interface, char versionType,
                    std::chrono::milliseconds limit) {
    sd_bus* opened = nullptr;
    if (sd_bus_open_user(&opened) < 0) {
        return false;
    }
    const BusPtr bus(opened);
    const auto microseconds = std::chrono::duration_cast<std::chrono::microseconds>(limit).count();
    if (sd_bus_set_method_call_timeout(bus.get(), static_cast<std::uint64_t>(microseconds > 0 ? microseconds : 1)) <
        0) {
        return false;
    }
    sd_bus_error error = SD_BUS_ERROR_NULL;
    // Room for any of the basic types a version comes in.
    std::uint64_t version = 0;
    const int got =
        sd_bus_get_property_trivial(bus.get(), service, path, interface, "Version", &error, versionType, &version);
    sd_bus_error_free(&error);
    return got >= 0;
}

}  // namespace dbus
