/*
 * Needs no setup, and keeps each error box as an entry in the current desktop's ErrorBoxes instead
 * of showing it.
 */
#include "backends/memory/MemoryDesktop.h"
#include "platform/Backend.h"

namespace platform::backend {

void InitializeApplication() {}

std::string ApplicationTitle() {
    return "streicher";
}

void ShowErrorBox(std::string_view title, std::string_view message) noexcept {
    memory::Desktop::Current().ErrorBoxes.push_back({std::string(title), std::string(message)});
}

}  // namespace platform::backend
