/*
 * Turns raw sd-bus messages, errors and times into checked values or words for the user, keeping
 * no state of its own.
 */
#include "backends/screencast/MutterService.h"

#include "backends/screencast/StreamError.h"
#include "backends/screencast/Texts.h"

namespace screencast::mutter {

std::string Signature(sd_bus_message* message) {
    // The 1 asks for the signature of the whole body, wherever reading stands.
    const char* signature = sd_bus_message_get_signature(message, 1);
    return signature != nullptr ? signature : "";
}

void Expect(sd_bus_message* message, const char* signature, const char* what) {
    if (Signature(message) != signature) {
        throw StreamError(texts::NotAsExpected(what, Signature(message), signature));
    }
}

std::string Described(const dbus::Error& error) {
    if (error.Name() == "org.freedesktop.DBus.Error.ServiceUnknown" ||
        error.Name() == "org.freedesktop.DBus.Error.NameHasNoOwner") {
        return texts::MissingOnBus(Service);
    }
    return error.Message().empty() ? error.Name() : error.Message();
}

bool From(sd_bus_message* signal, const std::string& sender) {
    const char* from = sd_bus_message_get_sender(signal);
    return from != nullptr && from == sender;
}

std::string ReadPath(sd_bus_message* message) {
    const char* path = nullptr;
    dbus::Check(sd_bus_message_read(message, "o", &path), texts::ReadingPath);
    // The path points into the message; the returned string is a copy that outlives it.
    return path;
}

std::string Seconds(std::chrono::milliseconds time) {
    // Rounds to the nearest tenth and leaves whole seconds bare: 2450 ms gives 25 tenths and "2,5
    // s", 5000 ms gives "5 s", 40 ms gives "0 s".
    const auto tenths = (time.count() + 50) / 100;
    return std::to_string(tenths / 10) + (tenths % 10 != 0 ? "," + std::to_string(tenths % 10) : "") + " s";
}

}  // namespace screencast::mutter
