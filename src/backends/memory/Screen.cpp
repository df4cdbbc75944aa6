/*
 * Answers with the reported size, which may differ from that of the pixels kept in Screen.
 */
#include "backends/memory/MemoryDesktop.h"
#include "platform/Backend.h"

namespace platform::backend {

int ScreenWidth() {
    return memory::Desktop::Current().ReportedWidth();
}

int ScreenHeight() {
    return memory::Desktop::Current().ReportedHeight();
}

}  // namespace platform::backend
