// The disc under a headless KWin, as a user of KDE Plasma gets it: the
// program installed into a prefix KDE's service cache knows, its disc running
// over a window that repaints beneath it. Figures: the CPU of the program and
// of KWin per tick (KWin's above what it spends idle), the share of KWin's
// shots that show one clean disc, and, with the program's own reader in this
// process (which KWin knows by the desktop entry the harness writes for it),
// how long a capture of the disc's box takes from the request to the last
// byte.
//
//   streicher-kwin-captures [seconds] [captures]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "backends/kwin/ScreenShotReader.h"
#include "harness/Harness.h"
#include "harness/InstalledKWin.h"
#include "harness/WaylandSession.h"
#include "PollLoop.h"
#include "ProcessCpu.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

struct Cpu {
    double Program;
    double KWin;
};

Cpu CpuOver(WaylandSession& session, std::chrono::milliseconds duration, bool watchDisc, int* shots, int* unclean) {
    const pid_t program = session.Program().Pid();
    const pid_t kwin = session.Compositor().Pid();
    const double programBefore = ProcessCpuMs(program);
    const double kwinBefore = ProcessCpuMs(kwin);
    if (watchDisc) {
        // KWin's own shots of the running disc, the window beneath repainted
        // before each: their cost is KWin's too, as it is in the tests.
        session.WatchDisc(duration, TickArea(session.Primary()), shots, unclean);
    } else {
        std::this_thread::sleep_for(duration);
    }
    return {ProcessCpuMs(program) - programBefore, ProcessCpuMs(kwin) - kwinBefore};
}

double Percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    const int captures = argc > 2 ? std::atoi(argv[2]) : 200;
    const auto duration = std::chrono::milliseconds(seconds * 1000);
    const double ticks = seconds * 1000.0 / 50.0;
    // Every figure but the CPU comes from KWin's screenshots.
    if (const std::string why = WhyKWinGivesNoShots(); !why.empty()) {
        std::printf("streicher-kwin-captures: nothing to measure: %s\n", why.c_str());
        return 0;
    }

    WaylandSession session({.Output = {1280, 720}, .Compositor = WaylandCompositor::KWin});
    std::this_thread::sleep_for(1s);
    const Cpu idle = CpuOver(session, duration, false, nullptr, nullptr);
    session.LaunchMovingDisc();
    // The same time without shots, for the program's and KWin's own cost.
    const Cpu running = CpuOver(session, duration, false, nullptr, nullptr);
    int shots = 0;
    int unclean = 0;
    CpuOver(session, duration, true, &shots, &unclean);
    session.PressClient();

    // The program's reader in this process, on KWin's session bus.
    for (const std::string& assignment : session.Compositor().ClientEnvironment()) {
        if (assignment.rfind("DBUS_SESSION_BUS_ADDRESS=", 0) == 0) {
            setenv("DBUS_SESSION_BUS_ADDRESS", assignment.substr(assignment.find('=') + 1).c_str(), 1);
        }
    }
    PollLoop loop;
    std::optional<std::chrono::steady_clock::time_point> arrived;
    std::string failure;
    kwin::ScreenShotReader reader(loop, overlay::ReaderEvents{
                                            .Arrived = [&](const overlay::Read&) {
                                                arrived = std::chrono::steady_clock::now();
                                            },
                                            .Failed = [&](const std::string& reason) { failure = reason; },
                                        });
    std::vector<double> latencies;
    const Rect screen = session.Primary();
    for (int capture = 0; capture < captures && failure.empty(); ++capture) {
        // The disc's box, somewhere new each time, as a running disc asks.
        const int left = (capture * 37) % (screen.Width() - 60);
        const int top = (capture * 23) % (screen.Height() - 60);
        session.RepaintBeneath();
        arrived.reset();
        const auto asked = std::chrono::steady_clock::now();
        reader.Request({left, top, left + 60, top + 60});
        loop.TurnUntil([&] { return arrived.has_value() || !failure.empty(); }, 10s);
        if (arrived) {
            latencies.push_back(std::chrono::duration<double, std::milli>(*arrived - asked).count());
        }
        // One capture a tick at most, as the program asks.
        std::this_thread::sleep_for(50ms);
    }

    std::printf("Streicher under headless KWin (kwin_wayland --virtual --xwayland), %dx%d, %d s each\n",
                screen.Width(), screen.Height(), seconds);
    std::printf("  %-42s %8.3f\n", "program CPU ms/tick", running.Program / ticks);
    std::printf("  %-42s %8.3f\n", "KWin CPU ms/tick above idle", (running.KWin - idle.KWin) / ticks);
    std::printf("  %-42s %5d of %d\n", "shots with one clean disc", shots - unclean, shots);
    if (!latencies.empty()) {
        std::printf("  %-42s %8.3f\n", "capture of 60x60 ms, median", Percentile(latencies, 0.5));
        std::printf("  %-42s %8.3f\n", "capture of 60x60 ms, 95th percentile", Percentile(latencies, 0.95));
        std::printf("  %-42s %8.3f\n", "capture of 60x60 ms, worst", Percentile(latencies, 1.0));
    }
    std::printf("  %-42s %5zu of %d\n", "captures that arrived", latencies.size(), captures);
    if (!failure.empty()) {
        std::printf("  the reader failed: %s\n", failure.c_str());
        return 1;
    }
    return 0;
}
