// The disc under headless GNOME's Mutter, read through Mutter's screen cast:
// the CPU that the program, Mutter and PipeWire spend per tick while the
// disc moves over a repainting Wayland-native window, the shots of the test's
// own cast that show one clean disc, and, with the reader alone in this
// process, the time from a request to the pixels that answer it.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PollLoop.h"
#include "backends/screencast/MutterScreenCast.h"
#include "harness/HeadlessMutter.h"
#include "harness/MutterSession.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// User and system time of a process so far, in milliseconds.
double ProcessCpuMs(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The fields after the command's name, which ends with the last ')'.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14 || index == 15) {
            ticks += std::stod(field);
        }
    }
    return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void MeasureRun(std::chrono::milliseconds duration) {
    e2e::MutterSession session;
    session.LaunchMovingDisc();
    const pid_t pids[] = {session.Program().Pid(), session.Mutter().MutterPid(), session.Mutter().PipeWirePid()};
    double before[3];
    for (int i = 0; i < 3; ++i) {
        before[i] = ProcessCpuMs(pids[i]);
    }
    const auto start = Clock::now();
    const e2e::DiscWatch watch = session.Watch(duration, e2e::TickArea(session.Primary()));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double ticks = seconds * 20.0;
    std::printf("run of %.1f s (%.0f ticks), the test's own cast and repaints included in Mutter's and PipeWire's:\n",
                seconds, ticks);
    const char* names[] = {"program", "mutter", "pipewire"};
    for (int i = 0; i < 3; ++i) {
        std::printf("  %-9s %6.3f ms CPU per tick\n", names[i], (ProcessCpuMs(pids[i]) - before[i]) / ticks);
    }
    std::printf("  clean shots %d of %d (%.1f %%), %zu places of the disc\n", watch.Clean, watch.Shots,
                100.0 * watch.Clean / std::max(watch.Shots, 1), watch.Boxes.size());
}

void MeasureReads(int reads) {
    e2e::HeadlessMutter mutter({640, 480});
    for (const std::string& assignment : mutter.ClientEnvironment()) {
        const auto equals = assignment.find('=');
        setenv(assignment.substr(0, equals).c_str(), assignment.substr(equals + 1).c_str(), 1);
    }
    PollLoop loop;
    int arrived = 0;
    std::vector<std::string> failures;
    screencast::MutterScreenCast reader(
        loop,
        mask::ReaderEvents{.Arrived = [&](const mask::Read&) { ++arrived; },
                           .Failed = [&](const std::string& reason) { failures.push_back(reason); }},
        {0, 0, 640, 480});
    const auto asked = Clock::now();
    reader.Request({100, 100, 160, 160});
    loop.TurnUntil([&] { return arrived > 0 || !failures.empty(); }, 10s);
    if (!failures.empty()) {
        std::printf("the reader failed: %s\n", failures.front().c_str());
        return;
    }
    std::printf("reader alone: first pixels %.1f ms after the first request (session, cast, stream)\n",
                std::chrono::duration<double, std::milli>(Clock::now() - asked).count());
    // Nothing repaints on this stage: each read is answered by the latest
    // frame once no newer one has come for a while.
    std::vector<double> latency;
    for (int read = 0; read < reads; ++read) {
        const int before = arrived;
        const auto start = Clock::now();
        reader.Request({100, 100, 160, 160});
        loop.TurnUntil([&] { return arrived > before; }, 2s);
        latency.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(latency.begin(), latency.end());
    std::printf("reader alone, still screen: %d reads, median %.1f ms, worst %.1f ms\n", reads,
                latency[latency.size() / 2], latency.back());
}

}  // namespace

int main() {
    MeasureRun(5s);
    MeasureReads(20);
}
