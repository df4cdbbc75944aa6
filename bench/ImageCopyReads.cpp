// How long the ext-image-copy-capture reader takes to hand over the disc's
// box, and the CPU it spends on it, against the tests' own compositor: with
// the screen changing before every read (the compositor copies a frame), and
// unchanged (the compositor copies none and the last frame answers).
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "backends/wayland/ImageCopyReader.h"
#include "compositor/TestCompositor.h"
#include "PollLoop.h"

namespace {

using Clock = std::chrono::steady_clock;

// x runs through the red byte and the low bits of x ^ y through the blue one, with green left at
// 0. At (10, 20) that is 130 and 30, so 0x82001E.
std::uint32_t Pattern(int x, int y) {
    return static_cast<std::uint32_t>((x * 7 + y * 3) & 0xFF) << 16 | static_cast<std::uint32_t>((x ^ y) & 0xFF);
}

// CPU time of the calling thread alone, so work done on the compositor's own thread stays out of
// the figures.
double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct Figures {
    std::vector<double> Latency;  // ms, request to arrival
    std::vector<double> Cpu;      // ms of the reader's thread per read
};

// The figures come by value because they are sorted here. Both lists must hold at least one value.
void Report(const char* what, Figures figures) {
    std::sort(figures.Latency.begin(), figures.Latency.end());
    std::sort(figures.Cpu.begin(), figures.Cpu.end());
    // For an even count this is the upper of the two middle values: of 200 reads, the 101st
    // smallest.
    const auto median = [](const std::vector<double>& values) { return values[values.size() / 2]; };
    std::printf("%-40s reads %3zu  latency median %6.2f ms, worst %6.2f ms  cpu median %5.3f ms, worst %5.3f ms\n", what,
                figures.Latency.size(), median(figures.Latency), figures.Latency.back(), median(figures.Cpu),
                figures.Cpu.back());
}

// Both sides must exceed 96 pixels, or the remainders that place the box have no valid divisor.
void Measure(int width, int height, int scale) {
    e2e::TestCompositor compositor({.Output = {width, height}, .Scale = scale});
    compositor.Paint(Pattern);
    // Set before the reader exists, since a Wayland client finds its default socket through these
    // two variables. They are overwritten because each call starts a compositor of its own.
    setenv("XDG_RUNTIME_DIR", compositor.Folder().c_str(), 1);
    setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    PollLoop loop;
    int arrived = 0;
    std::string failure;
    overlay::ReaderEvents events;
    events.Arrived = [&](const overlay::Read&) { ++arrived; };
    events.Failed = [&](const std::string& reason) { failure = reason; };
    wayland::ImageCopyReader reader(loop, std::move(events),
                                    wayland::MonitorOnXwayland{"XWAYLAND0", {0, 0, width, height}});
    const auto read = [&](int step, Figures& figures) {
        // The remainder keeps the whole 96-pixel box on the screen. At width 1280 the divisor is
        // 1184, so step 170 gives 1190 and wraps to x = 6.
        const int x = (step * 7) % (width - 96);
        const int y = (step * 5) % (height - 96);
        const int before = arrived;
        const double cpu = ThreadCpuMs();
        const auto start = Clock::now();
        reader.Request({x, y, x + 96, y + 96});
        // The count is compared with its value before the request, so reads that came earlier do
        // not end the wait.
        if (!loop.TurnUntil([&] { return arrived > before || !failure.empty(); }, std::chrono::seconds(2))) {
            throw std::runtime_error("no answer within 2 s");
        }
        if (!failure.empty()) {
            throw std::runtime_error("the reader failed: " + failure);
        }
        figures.Latency.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        figures.Cpu.push_back(ThreadCpuMs() - cpu);
    };
    Figures changing;
    Figures still;
    for (int step = 0; step < 200; ++step) {
        // A spot that moves, as the disc does.
        compositor.Paint([step, scale](int px, int py) {
            // The spot jumps 13 units a step and wraps at 200, before scaling: step 16 gives 208,
            // so 8, which is pixel 16 at scale 2.
            const int sx = (step * 13) % 200 * scale;
            return px >= sx && px < sx + 60 * scale && py < 60 * scale ? 0xFFFFFFu : Pattern(px, py);
        });
        read(step, changing);
    }
    // Nothing is painted in this loop, though the box still moves from read to read.
    for (int step = 0; step < 40; ++step) {
        read(step, still);
    }
    const std::string name = std::to_string(width) + "x" + std::to_string(height) + " scale " + std::to_string(scale);
    Report((name + ", screen changed").c_str(), changing);
    Report((name + ", screen unchanged").c_str(), still);
}

}  // namespace

// The first failure ends the run, and the sizes after it are not measured.
int main() {
    try {
        Measure(1280, 720, 1);
        Measure(1280, 720, 2);
        Measure(1920, 1080, 1);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "streicher-image-copy-reads: %s\n", error.what());
        return 1;
    }
    return 0;
}
