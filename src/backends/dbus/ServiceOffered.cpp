#include "backends/dbus/ServiceOffered.h"

#include <systemd/sd-bus.h>

#include <cerrno>
#include <cstdint>
#include <string_view>

#include "backends/dbus/Pointers.h"

namespace dbus {
namespace {

using Clock = std::chrono::steady_clock;

struct Asked {
    char VersionType;
    bool Answered = false;
    ServiceLook Look = {};
};

// An error from the service's owner, not one the bus sends for a name
// nobody owns or sd-bus makes up for a call that timed out or lost its
// connection, which come from no sender or from the bus itself.
std::string OwnersError(sd_bus_message* reply) {
    const char* sender = sd_bus_message_get_sender(reply);
    const sd_bus_error* error = sd_bus_message_get_error(reply);
    if (sender == nullptr || std::string_view(sender) == "org.freedesktop.DBus" || error == nullptr ||
        error->name == nullptr) {
        return {};
    }
    return std::string(error->name) + (error->message != nullptr ? std::string(": ") + error->message : "");
}

int VersionReplied(sd_bus_message* reply, void* asked, sd_bus_error*) {
    auto* told = static_cast<Asked*>(asked);
    // Room for any of the basic types a version comes in.
    std::uint64_t version = 0;
    const char type[] = {told->VersionType, '\0'};
    told->Answered = true;
    if (sd_bus_message_is_method_error(reply, nullptr) != 0) {
        told->Look.OwnerAnswered = OwnersError(reply);
        return 0;
    }
    told->Look.Offered = sd_bus_message_read(reply, "v", type, &version) >= 0;
    return 0;
}

}  // namespace

ServiceLook LookAtService(const char* service, const char* path, const char* interface, char versionType,
                          std::chrono::milliseconds limit) {
    const Clock::time_point end = Clock::now() + limit;
    sd_bus* opened = nullptr;
    if (sd_bus_open_user(&opened) < 0) {
        return {};
    }
    const BusPtr bus(opened);
    // sd-bus's own waits (the greeting's 90 s, a call's 25 s) would run past
    // the limit: the call is sent without waiting, and the limit is kept here.
    Asked asked{versionType};
    sd_bus_slot* call = nullptr;
    if (sd_bus_call_method_async(bus.get(), &call, service, path, "org.freedesktop.DBus.Properties", "Get",
                                 VersionReplied, &asked, "ss", interface, "Version") < 0) {
        return {};
    }
    const SlotPtr pending(call);
    while (!asked.Answered) {
        const int processed = sd_bus_process(bus.get(), nullptr);
        if (processed < 0) {
            return {};
        }
        if (processed > 0) {
            continue;
        }
        const auto left = std::chrono::ceil<std::chrono::microseconds>(end - Clock::now()).count();
        if (left <= 0) {
            return {};
        }
        const int waited = sd_bus_wait(bus.get(), static_cast<std::uint64_t>(left));
        if (waited < 0 && waited != -EINTR) {
            return {};
        }
    }
    return asked.Look;
}

}  // namespace dbus
