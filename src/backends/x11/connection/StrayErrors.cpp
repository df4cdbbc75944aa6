/*
 * Holds one error code between the X error handler and the loop; until TakeStrayError empties the
 * slot, further errors leave it unchanged.
 */
#include "backends/x11/connection/StrayErrors.h"

namespace x11 {
namespace {

std::optional<std::uint8_t> firstStray;

}  // namespace

int RecordStrayError(Display*, XErrorEvent* error) {
    if (!firstStray) {
        firstStray = error->error_code;
    }
    return 0;
}

std::optional<std::uint8_t> TakeStrayError() {
    const std::optional<std::uint8_t> error = firstStray;
    firstStray.reset();
    return error;
}

}  // namespace x11
