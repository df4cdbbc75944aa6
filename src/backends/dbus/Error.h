// D-Bus's errors as the program's: an exception with the error's name and
// message, as a peer sent them or as sd-bus names a failure of its own
// (errno becomes "System.Error.E...").
#pragma once

#include <systemd/sd-bus.h>

#include <string>

#include "platform/SysUtils.h"

namespace dbus {

class Error : public platform::Exception {
public:
    Error(std::string name, std::string message);
    explicit Error(const sd_bus_error& error);
    // For a negative return of sd-bus: the errno it stands for, and what failed.
    static Error FromErrno(int result, const std::string& what);

    const std::string& Name() const { return name_; }
    const std::string& Message() const { return message_; }

private:
    std::string name_;
    std::string message_;
};

// Returns result, or throws Error::FromErrno for a negative one.
int Check(int result, const char* what);

}  // namespace dbus
