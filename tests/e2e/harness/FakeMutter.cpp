/*
 * Plays the screen cast service on D-Bus from within the test's process. The constructor registers
 * a root and a session object and takes the service's name; the handlers then answer a client as
 * the loop turns, from CreateSession through RecordArea to Start, which can announce the stream's
 * node. SendStraight works apart from this, sending a signal over a second connection.
 */
#include "harness/FakeMutter.h"

#include <cstdarg>
#include <stdexcept>

using namespace std::chrono_literals;

namespace e2e {
namespace {

constexpr const char* Service = "org.gnome.Mutter.ScreenCast";
constexpr const char* OtherStreamPath = "/org/gnome/Mutter/ScreenCast/Stream/u2";

}  // namespace

FakeMutter::FakeMutter(PollLoop& loop) : bus_(loop) {
    // Static because sd-bus refers to the table for as long as the object is registered, rather
    // than copying it.
    static const sd_bus_vtable root[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_PROPERTY("Version", "i", Version, 0, SD_BUS_VTABLE_PROPERTY_CONST),
        SD_BUS_METHOD("CreateSession", "a{sv}", "o", CreateSession, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_VTABLE_END,
    };
    static const sd_bus_vtable session[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("RecordArea", "iiiia{sv}", "o", RecordArea, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("Start", "", "", Start, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("Stop", "", "", Stop, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_SIGNAL("Closed", "", 0),
        SD_BUS_VTABLE_END,
    };
    sd_bus_slot* slot = nullptr;
    // The last argument comes back to the handlers as self, which is how the static functions
    // reach this object. The registration lasts as long as its slot, so the slot is handed to a
    // member.
    dbus::Check(sd_bus_add_object_vtable(bus_.Raw(), &slot, "/org/gnome/Mutter/ScreenCast", Service, root, this),
                "Serving the screen cast");
    root_.reset(slot);
    dbus::Check(sd_bus_add_object_vtable(bus_.Raw(), &slot, SessionPath, "org.gnome.Mutter.ScreenCast.Session",
                                         session, this),
                "Serving the session");
    session_.reset(slot);
    // Requested after both objects are registered, so a client that sees the name appear finds
    // them already served.
    dbus::Check(sd_bus_request_name(bus_.Raw(), Service, 0), "Taking Mutter's name");
    // Makes the loop watch the connection.
    ping_ = bus_.Call(bus_.MethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId"),
                      5s, [](const dbus::Reply&) {});
}

void FakeMutter::Announce(std::uint32_t node) {
    dbus::Check(sd_bus_emit_signal(bus_.Raw(), AnnouncesElsewhere ? OtherStreamPath : StreamPath,
                                   "org.gnome.Mutter.ScreenCast.Stream", "PipeWireStreamAdded", "u", node),
                "Announcing the stream");
}

int FakeMutter::Version(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                        sd_bus_error*) {
    return sd_bus_message_append(reply, "i", 4);
}

int FakeMutter::CreateSession(sd_bus_message* call, void* self, sd_bus_error*) {
    // The bus fills in the sender, so this is the client's unique name. It is copied into a string
    // because the pointer belongs to the message. A later session replaces it.
    static_cast<FakeMutter*>(self)->caller_ = sd_bus_message_get_sender(call);
    return sd_bus_reply_method_return(call, "o", SessionPath);
}

// Gives the same path whatever area is asked for; the arguments are not read.
int FakeMutter::RecordArea(sd_bus_message* call, void*, sd_bus_error*) {
    return sd_bus_reply_method_return(call, "o", StreamPath);
}

int FakeMutter::Start(sd_bus_message* call, void* self, sd_bus_error*) {
    auto* mutter = static_cast<FakeMutter*>(self);
    // Replies before announcing: both go out on one connection, so the client gets the answer to
    // Start ahead of the signal. If the reply fails, nothing is announced, though the start still
    // counts.
    const int replied = sd_bus_reply_method_return(call, "");
    mutter->started_ = true;
    if (replied >= 0 && mutter->Node) {
        mutter->Announce(*mutter->Node);
    }
    return replied;
}

int FakeMutter::Stop(sd_bus_message* call, void*, sd_bus_error*) {
    return sd_bus_reply_method_return(call, "");
}

// The values after types must match that D-Bus signature in number and type, as nothing else tells
// how to read them: "u" takes one 32-bit unsigned integer.
void SendStraight(PollLoop& loop, const std::string& destination, const char* path, const char* interface,
                  const char* member, const char* types, ...) {
    // A connection of its own gives the signal a sender other than the service's unique name.
    dbus::Bus other(loop);
    sd_bus_message* signal = nullptr;
    dbus::Check(sd_bus_message_new_signal(other.Raw(), &signal, path, interface, member), "Making a signal");
    const dbus::MessagePtr owned(signal);
    dbus::Check(sd_bus_message_set_destination(signal, destination.c_str()), "Addressing the signal");
    va_list values;
    va_start(values, types);
    // The result is checked only after va_end, so that a failure cannot leave the function with
    // the argument list still open.
    const int appended = sd_bus_message_appendv(signal, types, values);
    va_end(values);
    dbus::Check(appended, "Filling the signal");
    dbus::Check(sd_bus_send(other.Raw(), signal, nullptr), "Sending the signal");
    // The bus passes one client's messages on in order: once it answers the
    // call that follows, the signal is on its way to the destination.
    bool answered = false;
    // The slot keeps the pending call alive. It is declared after answered and so is destroyed
    // first, which keeps the callback from writing to a variable that is gone when the wait times
    // out.
    dbus::SlotPtr sync = other.Call(
        other.MethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId"), 5s,
        [&](const dbus::Reply&) { answered = true; });
    if (!loop.TurnUntil([&] { return answered; }, 5s)) {
        throw std::runtime_error("the bus did not pass the signal on");
    }
}

}  // namespace e2e
