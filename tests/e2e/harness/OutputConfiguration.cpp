/*
 * Connects to a compositor as a short-lived Wayland client, learns its output and asks for one new
 * configuration of it. Listener callbacks do no work of their own: they write into an Outputs or
 * an Outcome on the caller's stack, and ConfigureOutput dispatches events until the field it waits
 * for has changed or the connection fails. The order is fixed by the protocol: bind the manager,
 * gather heads until its done event, build the configuration on that event's serial, apply it,
 * await the verdict.
 */
#include "harness/OutputConfiguration.h"

#include <wayland-client.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "wlr-output-management-unstable-v1-client-protocol.h"

namespace e2e {
namespace {

// Filled by the registry's and the manager's callbacks, which get it as their user data. It must
// therefore outlive the dispatching.
struct Outputs {
    zwlr_output_manager_v1* Manager = nullptr;
    zwlr_output_head_v1* Head = nullptr;
    int Heads = 0;
    std::uint32_t Serial = 0;
    bool Done = false;
};

// Waiting is the state before any verdict, and it remains if the connection breaks first.
enum class Outcome { Waiting, Succeeded, Failed, Cancelled };

void ManagerHead(void* self, zwlr_output_manager_v1*, zwlr_output_head_v1* head) {
    auto* outputs = static_cast<Outputs*>(self);
    // Each new head replaces the one before while the count goes on, so Head is meaningful as the
    // one output only when Heads is 1.
    outputs->Head = head;
    ++outputs->Heads;
}
void ManagerDone(void* self, zwlr_output_manager_v1*, std::uint32_t serial) {
    auto* outputs = static_cast<Outputs*>(self);
    // The serial names the state of the outputs just described; a configuration built on an
    // outdated one is cancelled by the compositor.
    outputs->Serial = serial;
    outputs->Done = true;
}
// Does nothing, but must be in the table: libwayland aborts when an event arrives whose listener
// entry is null.
void ManagerFinished(void*, zwlr_output_manager_v1*) {}

// The heads come right after the bind: the manager listens from the start.
void RegistryGlobal(void* self, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
    // Static because libwayland keeps the pointer to the table, not a copy, and calls through it
    // long after this function has returned.
    static constexpr zwlr_output_manager_v1_listener managerEvents = [] {
        zwlr_output_manager_v1_listener table{};
        table.head = ManagerHead;
        table.done = ManagerDone;
        table.finished = ManagerFinished;
        return table;
    }();
    auto* outputs = static_cast<Outputs*>(self);
    if (std::strcmp(interface, zwlr_output_manager_v1_interface.name) == 0) {
        // Bound at version 1, so the compositor sends no events that later versions added and the
        // table has no entry for.
        outputs->Manager = static_cast<zwlr_output_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_output_manager_v1_interface, 1));
        zwlr_output_manager_v1_add_listener(outputs->Manager, &managerEvents, outputs);
    }
}
void RegistryGlobalRemove(void*, wl_registry*, std::uint32_t) {}

void ConfigurationSucceeded(void* self, zwlr_output_configuration_v1*) {
    *static_cast<Outcome*>(self) = Outcome::Succeeded;
}
void ConfigurationFailed(void* self, zwlr_output_configuration_v1*) {
    *static_cast<Outcome*>(self) = Outcome::Failed;
}
void ConfigurationCancelled(void* self, zwlr_output_configuration_v1*) {
    *static_cast<Outcome*>(self) = Outcome::Cancelled;
}

std::int32_t Transform(const std::string& name) {
    // The order is that of wl_output's transform values, so the index is the value sent: "180"
    // gives 2, "flipped-90" gives 5. A name not listed throws.
    static constexpr std::array<const char*, 8> names{"normal",  "90",         "180",         "270",
                                                      "flipped", "flipped-90", "flipped-180", "flipped-270"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (name == names[i]) {
            return static_cast<std::int32_t>(i);
        }
    }
    throw std::invalid_argument("no output transform " + name);
}

}  // namespace

void ConfigureOutput(const std::string& waylandSocket, ScreenSize pixels, int scale, const std::string& transform) {
    wl_display* display = wl_display_connect(waylandSocket.c_str());
    if (display == nullptr) {
        throw std::runtime_error("cannot connect to the compositor at " + waylandSocket);
    }
    static constexpr wl_registry_listener registryEvents = [] {
        wl_registry_listener table{};
        table.global = RegistryGlobal;
        table.global_remove = RegistryGlobalRemove;
        return table;
    }();
    static constexpr zwlr_output_configuration_v1_listener configurationEvents = [] {
        zwlr_output_configuration_v1_listener table{};
        table.succeeded = ConfigurationSucceeded;
        table.failed = ConfigurationFailed;
        table.cancelled = ConfigurationCancelled;
        return table;
    }();
    Outputs outputs;
    Outcome outcome = Outcome::Waiting;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryEvents, &outputs);
    std::string failure;
    // One round trip is enough to hear of all globals present, so a manager still null afterwards
    // is not offered.
    if (wl_display_roundtrip(display) < 0 || outputs.Manager == nullptr) {
        failure = "the compositor offers no zwlr_output_manager_v1";
    } else {
        // Each dispatch blocks until events come and handles them; a negative result means the
        // connection is lost and ends the wait.
        while (!outputs.Done && wl_display_dispatch(display) >= 0) {
        }
        if (outputs.Heads != 1) {
            failure = "the compositor has " + std::to_string(outputs.Heads) + " outputs, not one";
        } else {
            zwlr_output_configuration_v1* configuration =
                zwlr_output_manager_v1_create_configuration(outputs.Manager, outputs.Serial);
            zwlr_output_configuration_v1_add_listener(configuration, &configurationEvents, &outcome);
            zwlr_output_configuration_head_v1* head =
                zwlr_output_configuration_v1_enable_head(configuration, outputs.Head);
            // A refresh of 0 names no rate and leaves that to the compositor.
            zwlr_output_configuration_head_v1_set_custom_mode(head, pixels.Width, pixels.Height, 0);
            zwlr_output_configuration_head_v1_set_position(head, 0, 0);
            zwlr_output_configuration_head_v1_set_transform(head, Transform(transform));
            // Wayland's fixed-point numbers have 8 fractional bits: scale 2 travels as 512.
            zwlr_output_configuration_head_v1_set_scale(head, wl_fixed_from_int(scale));
            // The settings above take effect together from here; the answer comes back as one of
            // the three configuration events.
            zwlr_output_configuration_v1_apply(configuration);
            while (outcome == Outcome::Waiting && wl_display_dispatch(display) >= 0) {
            }
            zwlr_output_configuration_v1_destroy(configuration);
            if (outcome != Outcome::Succeeded) {
                // An outcome still Waiting means the connection broke before an answer, and it
                // shares the second message with Cancelled.
                failure = outcome == Outcome::Failed ? "the compositor refused the output's configuration"
                                                     : "the output's configuration was cancelled or lost";
            }
        }
        zwlr_output_manager_v1_destroy(outputs.Manager);
    }
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    // Failures are collected as text and thrown only here, after the proxies and the connection
    // have been released.
    if (!failure.empty()) {
        throw std::runtime_error(failure);
    }
}

}  // namespace e2e
