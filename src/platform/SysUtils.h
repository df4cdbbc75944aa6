#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace platform {

class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A failed call into the operating system, with the OS's error code.
class EOSError : public Exception {
public:
    explicit EOSError(std::uint32_t code);
    std::uint32_t ErrorCode() const { return code_; }

private:
    std::uint32_t code_;
};

class EOutOfResources : public Exception {
public:
    using Exception::Exception;
};

// The calling thread's last OS error code, as the backend left it.
std::uint32_t GetLastOSError();

// Throws EOSError for GetLastOSError().
[[noreturn]] void RaiseLastOSError();

// "Systemfehler.  Code: N." and the system's text, or the generic sentence for 0.
std::string SysErrorMessageText(std::uint32_t code);

}  // namespace platform
