/*
 * Opens a session bus connection of its own, reads one property of Mutter's cast over it and
 * closes it again; the value is not looked at, only whether it came.
 */
#include "backends/screencast/MutterScreenCastOffered.h"

#include <systemd/sd-bus.h>

#include <cstdint>

#include "backends/dbus/Pointers.h"

namespace screencast {

bool MutterScreenCastOffered(std::chrono::milliseconds limit) {
    sd_bus* opened = nullptr;
    if (sd_bus_open_user(&opened) < 0) {
        return false;
    }
    const dbus::BusPtr bus(opened);
    const auto microseconds = std::chrono::duration_cast<std::chrono::microseconds>(limit).count();
    // To sd-bus a timeout of 0 means its own default, so a limit of zero or less becomes 1
    // microsecond.
    if (sd_bus_set_method_call_timeout(bus.get(), static_cast<std::uint64_t>(microseconds > 0 ? microseconds : 1)) <
        0) {
        return false;
    }
    sd_bus_error error = SD_BUS_ERROR_NULL;
    std::int32_t version = 0;
    const int got = sd_bus_get_property_trivial(bus.get(), "org.gnome.Mutter.ScreenCast", "/org/gnome/Mutter/ScreenCast",
                                                "org.gnome.Mutter.ScreenCast", "Version", &error, 'i', &version);
    sd_bus_error_free(&error);
    return got >= 0;
}

}  // namespace screencast
