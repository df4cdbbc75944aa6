/*
 * Searches the outputs twice, so that a match by name anywhere in the list wins over a match by
 * position earlier in it.
 */
#include "backends/wayland/OutputMatch.h"

#include <algorithm>

namespace wayland {

const Output* OutputShowing(const std::vector<std::unique_ptr<Output>>& outputs, std::string_view monitorName,
                            int monitorX, int monitorY) {
    // An output with an empty name is passed over, even when monitorName is empty too.
    const auto named = std::find_if(outputs.begin(), outputs.end(), [&](const std::unique_ptr<Output>& output) {
        return !output->Name.empty() && output->Name == monitorName;
    });
    if (named != outputs.end()) {
        return named->get();
    }
    const auto placed = std::find_if(outputs.begin(), outputs.end(), [&](const std::unique_ptr<Output>& output) {
        return output->X == monitorX && output->Y == monitorY;
    });
    return placed != outputs.end() ? placed->get() : nullptr;
}

}  // namespace wayland
