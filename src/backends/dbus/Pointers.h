// Ownership of sd-bus's objects: each unique_ptr drops the one reference the
// program holds.
#pragma once

#include <systemd/sd-bus.h>

#include <memory>

namespace dbus {

struct BusRelease {
    // Closes without waiting: a flush would wait for a bus that never greets
    // the program, or never reads, for as long as sd-bus allows it (90 s).
    // What sd-bus could not write at once goes with the connection.
    void operator()(sd_bus* bus) const noexcept { sd_bus_close_unref(bus); }
};
struct MessageRelease {
    void operator()(sd_bus_message* message) const noexcept { sd_bus_message_unref(message); }
};
// Dropping a slot ends what it stands for: a pending call's reply is no
// longer handled, a match no longer listened to.
struct SlotRelease {
    void operator()(sd_bus_slot* slot) const noexcept { sd_bus_slot_unref(slot); }
};

using BusPtr = std::unique_ptr<sd_bus, BusRelease>;
using MessagePtr = std::unique_ptr<sd_bus_message, MessageRelease>;
using SlotPtr = std::unique_ptr<sd_bus_slot, SlotRelease>;

}  // namespace dbus
