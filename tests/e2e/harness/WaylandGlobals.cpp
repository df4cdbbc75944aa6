/*
 * Lists a compositor's globals over a short connection of its own: the registry's listener appends
 * each interface name to the result, repeats included, until a roundtrip ends.
 */
#include "harness/WaylandGlobals.h"

#include <wayland-client.h>

#include <cstdint>
#include <stdexcept>

namespace e2e {

std::vector<std::string> OfferedGlobals(const std::string& waylandSocket) {
    wl_display* display = wl_display_connect(waylandSocket.c_str());
    if (display == nullptr) {
        throw std::runtime_error("cannot connect to the compositor at " + waylandSocket);
    }
    static constexpr wl_registry_listener events = [] {
        wl_registry_listener table{};
        table.global = [](void* self, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
            static_cast<std::vector<std::string>*>(self)->emplace_back(interface);
        };
        table.global_remove = [](void*, wl_registry*, std::uint32_t) {};
        return table;
    }();
    std::vector<std::string> globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &events, &globals);
    // The globals are announced before the roundtrip's answer, so the list is filled here. The
    // outcome is kept instead of thrown at once, so that the registry and the connection are
    // released first.
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    if (!answered) {
        throw std::runtime_error("the compositor at " + waylandSocket + " did not answer");
    }
    return globals;
}

}  // namespace e2e
