// Which of the compositor's outputs shows Xwayland's monitor.
#include <gtest/gtest.h>

#include "backends/wayland/OutputMatch.h"

namespace {

std::vector<std::unique_ptr<wayland::Output>> Outputs() {
    std::vector<std::unique_ptr<wayland::Output>> outputs;
    for (const auto& [name, x, y] : {std::tuple{"DP-1", 0, 0}, {"HDMI-A-1", 1920, 0}, {"", 0, 1080}}) {
        auto output = std::make_unique<wayland::Output>();
        output->Name = name;
        output->X = x;
        output->Y = y;
        outputs.push_back(std::move(output));
    }
    return outputs;
}

}  // namespace

TEST(OutputMatch, ByNameFirstThenByPlaceElseNone) {
    const auto outputs = Outputs();
    struct Case {
        const char* monitor;
        int x, y;
        int expected;  // index, -1 for none
    };
    for (const Case& c : {Case{"HDMI-A-1", 0, 0, 1},   // newer Xwayland: the compositor's names
                          Case{"XWAYLAND1", 1920, 0, 1},  // older: its own names, the same places
                          Case{"XWAYLAND2", 0, 1080, 2},  // an output that tells no name
                          Case{"", 0, 0, 0},
                          Case{"XWAYLAND0", 100, 100, -1}}) {
        SCOPED_TRACE(c.monitor);
        const wayland::Output* chosen = wayland::OutputShowing(outputs, c.monitor, c.x, c.y);
        EXPECT_EQ(chosen, c.expected < 0 ? nullptr : outputs[static_cast<std::size_t>(c.expected)].get());
    }
}
