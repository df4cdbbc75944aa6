// The disc under a headless KWin, as a user of KDE Plasma gets it: the
// program installed into a prefix KDE's service cache knows, its disc running
// over a window that repaints beneath it. Figures: the CPU of the program and
// of KWin per tick (KWin's above what it spends idle), side by side with what
// KWin spends on the approach's limit (LayerSurfaceLimit.h), the share of
// KWin's shots that show one clean disc, and, with the program's own reader in
// this process (which KWin knows by the desktop entry the harness writes for
// it), how long a capture of the disc's box takes from the request to the last
// byte.
//
//   streicher-kwin-captures [seconds] [captures] [runs]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "LayerSurfaceLimit.h"
#include "PollLoop.h"
#include "ProcessCpu.h"
#include "backends/kwin/ScreenShotReader.h"
#include "harness/Harness.h"
#include "harness/InstalledKWin.h"
#include "harness/WaylandSession.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

// CPU in milliseconds each process spent while during() ran.
std::vector<double> CpuDuring(const std::vector<pid_t>& pids, const std::function<void()>& during) {
    std::vector<double> before;
    for (const pid_t pid : pids) {
        before.push_back(ProcessCpuMs(pid));
    }
    during();
    std::vector<double> spent;
    for (std::size_t i = 0; i < pids.size(); ++i) {
        spent.push_back(ProcessCpuMs(pids[i]) - before[i]);
    }
    return spent;
}

double Percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

double Median(const std::vector<double>& values) {
    return Percentile(values, 0.5);
}

std::string ClientValue(const HeadlessCompositor& compositor, const std::string& name) {
    for (const std::string& assignment : compositor.ClientEnvironment()) {
        if (assignment.rfind(name + "=", 0) == 0) {
            return assignment.substr(name.size() + 1);
        }
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    const int captures = argc > 2 ? std::atoi(argv[2]) : 200;
    const int runs = argc > 3 ? std::max(std::atoi(argv[3]), 1) : 5;
    const auto duration = std::chrono::milliseconds(seconds * 1000);
    const double ticks = seconds * 1000.0 / 50.0;
    // Every figure but the CPU comes from KWin's screenshots.
    if (const std::string why = WhyKWinGivesNoShots(); !why.empty()) {
        std::printf("streicher-kwin-captures: nothing to measure: %s\n", why.c_str());
        return 0;
    }

    WaylandSession session({.Output = {1280, 720}, .Compositor = WaylandCompositor::KWin});
    // The limit and the program's reader in this process, on KWin's session bus.
    setenv("DBUS_SESSION_BUS_ADDRESS", ClientValue(session.Compositor(), "DBUS_SESSION_BUS_ADDRESS").c_str(), 1);
    const std::string socket = ClientValue(session.Compositor(), "WAYLAND_DISPLAY");
    const Rect screen = session.Primary();
    std::this_thread::sleep_for(1s);

    // Idle, then the program's disc and the limit, in turns that change
    // places from run to run: KWin's idle and the machine's load drift alike
    // for both.
    const pid_t kwin = session.Compositor().Pid();
    const pid_t program = session.Program().Pid();
    std::vector<double> programOwn, programKWin, limitOwn, limitKWin, limitShown;
    PollLoop loop;
    double idle = 0;
    const auto runProgram = [&] {
        session.LaunchMovingDisc();
        // Without shots, for the program's and KWin's own cost.
        const std::vector<double> running = CpuDuring({program, kwin}, [&] { std::this_thread::sleep_for(duration); });
        session.PressClient();
        if (!session.WaitForScreen(session.BeforeLaunch())) {
            throw std::runtime_error("a stop did not erase the disc");
        }
        programOwn.push_back(running[0] / ticks);
        programKWin.push_back((running[1] - idle) / seconds);
    };
    const auto runLimit = [&] {
        LayerSurfaceLimit limit(loop, socket, screen.Width(), screen.Height());
        int shown = 0;
        const std::vector<double> limited = CpuDuring({getpid(), kwin}, [&] { shown = limit.Run(duration); });
        limitOwn.push_back(limited[0] / ticks);
        limitKWin.push_back((limited[1] - idle) / seconds);
        limitShown.push_back(shown);
    };
    try {
        for (int run = 0; run < runs; ++run) {
            idle = CpuDuring({kwin}, [&] { std::this_thread::sleep_for(duration); })[0];
            if (run % 2 == 0) {
                runProgram();
                runLimit();
            } else {
                runLimit();
                runProgram();
            }
        }
    } catch (const std::exception& error) {
        std::printf("streicher-kwin-captures: %s\n", error.what());
        return 1;
    }
    int shots = 0;
    int unclean = 0;
    session.LaunchMovingDisc();
    // KWin's own shots of the running disc, the window beneath repainted
    // before each, as in the tests.
    session.WatchDisc(duration, TickArea(screen), &shots, &unclean);
    session.PressClient();

    std::optional<std::chrono::steady_clock::time_point> arrived;
    std::string failure;
    kwin::ScreenShotReader reader(loop, overlay::ReaderEvents{
                                            .Arrived = [&](const overlay::Read&) {
                                                arrived = std::chrono::steady_clock::now();
                                            },
                                            .Failed = [&](const std::string& reason) { failure = reason; },
                                        });
    std::vector<double> latencies;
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

    std::printf("Streicher under headless KWin (kwin_wayland --virtual --xwayland), %dx%d; medians of %d runs of "
                "%d s each, idle, the program's disc and the limit in turn\n",
                screen.Width(), screen.Height(), runs, seconds);
    std::printf("  %-42s %8.3f\n", "program CPU ms/tick", Median(programOwn));
    std::printf("  %-42s %8.3f\n", "KWin CPU ms/tick above idle", Median(programKWin) / 20.0);
    std::printf("  %-42s %8.1f\n", "KWin CPU ms/s above idle, program", Median(programKWin));
    std::printf("  %-42s %8.1f\n", "KWin CPU ms/s above idle, limit", Median(limitKWin));
    // Each run's own ratio as well: the program and the limit side by side
    // in time, which KWin's drift from run to run does not reach.
    std::vector<double> ratios;
    for (std::size_t run = 0; run < programKWin.size(); ++run) {
        ratios.push_back(programKWin[run] / limitKWin[run]);
    }
    std::printf("  %-42s %7.2fx\n", "program / limit, KWin above idle", Median(programKWin) / Median(limitKWin));
    std::printf("  %-42s %7.2fx\n", "program / limit, median of each run's", Median(ratios));
    std::printf("  %-42s", "KWin ms/s above idle each run, program/limit");
    for (std::size_t run = 0; run < programKWin.size(); ++run) {
        std::printf(" %.0f/%.0f", programKWin[run], limitKWin[run]);
    }
    std::printf("\n");
    std::printf("  %-42s %8.3f\n", "limit's own CPU ms/tick", Median(limitOwn));
    std::printf("  %-42s %8.0f of %.0f\n", "limit's captures shown a run", Median(limitShown), ticks);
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
