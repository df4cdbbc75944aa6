/*
 * Counts each look at the desktop, then throws the armed refusal if there is one; taking it
 * disarms it for the next look.
 */
#include "backends/memory/MemoryDesktop.h"
#include "platform/Backend.h"
#include "platform/SysUtils.h"

namespace platform::backend {

void LookAtDesktop() {
    memory::Desktop& desktop = memory::Desktop::Current();
    ++desktop.Looks;
    if (std::optional<std::string> refusal = desktop.TakeLookRefusal()) {
        throw platform::Exception(*refusal);
    }
}

}  // namespace platform::backend
