/*
 * Reports the code a failed call left in LastError without clearing it, and words any code by its
 * number alone.
 */
#include "backends/memory/MemoryDesktop.h"
#include "platform/Backend.h"

namespace platform::backend {

std::uint32_t GetLastOSError() {
    return memory::Desktop::Current().LastError;
}

std::string SystemErrorText(std::uint32_t code) {
    return "Fehler " + std::to_string(code) + " des Speicherbildschirms.";
}

}  // namespace platform::backend
