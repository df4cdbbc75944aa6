/*
 * Turns OS error codes into exceptions that carry both the code and a German message.
 */
#include "platform/SysUtils.h"

#include "platform/Backend.h"

namespace platform {

std::string SysErrorMessageText(std::uint32_t code) {
    if (code == 0) {
        return "Ein Aufruf einer Betriebssystemfunktion ist fehlgeschlagen";
    }
    return "Systemfehler.  Code: " + std::to_string(code) + ".\n" + backend::SystemErrorText(code);
}

EOSError::EOSError(std::uint32_t code) : Exception(SysErrorMessageText(code)), code_(code) {}

std::uint32_t GetLastOSError() {
    return backend::GetLastOSError();
}

void RaiseLastOSError() {
    // The code is fetched before the message is built, so system calls made for the text cannot
    // replace it.
    throw EOSError(GetLastOSError());
}

}  // namespace platform
