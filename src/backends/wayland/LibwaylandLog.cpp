#include "backends/wayland/LibwaylandLog.h"

#include <wayland-client.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/OneLine.h"

namespace wayland {
namespace {

// Long enough for any of libwayland's messages with a compositor's reason in it.
constexpr std::size_t LineLength = 512;
// The formats told so far. libwayland's handler takes no data of its own,
// so this is the one place that knows; libwayland has a few dozen formats,
// and a compositor cannot make more.
std::vector<const char*> toldFormats;

void Told(const char* format, std::va_list arguments) {
    if (std::find(toldFormats.begin(), toldFormats.end(), format) != toldFormats.end()) {
        return;
    }
    toldFormats.push_back(format);
    std::array<char, LineLength> line{};
    std::vsnprintf(line.data(), line.size(), format, arguments);
    // What the compositor put into the message stays on one line and
    // cannot steer a terminal.
    std::fprintf(stderr, "%s: Wayland: %s\n", program_invocation_short_name, platform::OneLine(line.data()).c_str());
}

}  // namespace

void TakeOverLibwaylandLog() {
    wl_log_set_handler_client(Told);
}

}  // namespace wayland
