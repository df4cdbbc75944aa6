/*
 * Turns sd-bus's error structs and negative return codes into exceptions that own their texts,
 * with null strings read as empty; Check is the short way from a return code to a throw.
 */
#include "backends/dbus/Error.h"

#include <cstdlib>
#include <utility>

namespace dbus {
namespace {

std::string Text(const std::string& name, const std::string& message) {
    return message.empty() ? name : name + ": " + message;
}

std::string OrEmpty(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

// The base is built before the members, so Text still reads both strings before they are moved
// from.
Error::Error(std::string name, std::string message)
    : platform::Exception(Text(name, message)), name_(std::move(name)), message_(std::move(message)) {}

Error::Error(const sd_bus_error& error) : Error(OrEmpty(error.name), OrEmpty(error.message)) {}

Error Error::FromErrno(int result, const std::string& what) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_error_set_errno(&error, std::abs(result));
    Error made(OrEmpty(error.name), what + ": " + OrEmpty(error.message));
    sd_bus_error_free(&error);
    return made;
}

int Check(int result, const char* what) {
    if (result < 0) {
        throw Error::FromErrno(result, what);
    }
    return result;
}

}  // namespace dbus
