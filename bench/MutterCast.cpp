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
#include <exception>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "PollLoop.h"
#include "backends/screencast/MutterScreenCast.h"
#include "harness/HeadlessMutter.h"
#include "harness/MutterSession.h"
#include "harness/XConnection.h"
#include "ProcessCpu.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// CPU per tick (50 ms) of each process while during() runs.
std::vector<double> CpuPerTick(const std::vector<pid_t>& pids, const std::function<void()>& during) {
    std::vector<double> before;
    for (const pid_t pid : pids) {
        before.push_back(ProcessCpuMs(pid));
    }
    const auto start = Clock::now();
    during();
    const double ticks = std::chrono::duration<double>(Clock::now() - start).count() * 20.0;
    std::vector<double> perTick;
    for (std::size_t i = 0; i < pids.size(); ++i) {
        perTick.push_back((ProcessCpuMs(pids[i]) - before[i]) / ticks);
    }
    return perTick;
}

void SetClientEnvironment(const e2e::HeadlessMutter& mutter) {
    for (const std::string& assignment : mutter.ClientEnvironment()) {
        const auto equals = assignment.find('=');
        setenv(assignment.substr(0, equals).c_str(), assignment.substr(equals + 1).c_str(), 1);
    }
}

// Mutter's reader alone, in this process, asked for the disc's box at every
// tick as the program asks: what the cast costs without the overlay.
void CastAlone(const e2e::HeadlessMutter& mutter, std::chrono::milliseconds duration) {
    SetClientEnvironment(mutter);
    PollLoop loop;
    int arrived = 0;
    std::vector<std::string> failures;
    const mask::Box monitor{0, 0, mutter.Output().Width, mutter.Output().Height};
    screencast::MutterScreenCast reader(
        loop,
        overlay::ReaderEvents{.Arrived = [&](const overlay::Read&) { ++arrived; },
                           .Failed = [&](const std::string& reason) { failures.push_back(reason); }},
        monitor);
    const auto end = Clock::now() + duration;
    while (Clock::now() < end && failures.empty()) {
        reader.Request({100, 100, 160, 160});
        loop.TurnUntil([] { return false; }, 50ms);
    }
    if (!failures.empty()) {
        throw std::runtime_error("the reader failed: " + failures.front());
    }
}

void MeasureRun(std::chrono::milliseconds duration) {
    e2e::MutterSession session;
    const std::vector<pid_t> pids{session.Program().Pid(), session.Mutter().MutterPid(),
                                  session.Mutter().PipeWirePid()};
    // The stage as it runs without the disc: the Wayland window repainting at
    // every frame, the test's own cast taking every frame.
    const std::vector<double> idle = CpuPerTick(pids, [&] { std::this_thread::sleep_for(duration); });
    const std::vector<double> cast = CpuPerTick(pids, [&] { CastAlone(session.Mutter(), duration); });
    session.LaunchMovingDisc();
    const std::vector<double> running = CpuPerTick(pids, [&] { std::this_thread::sleep_for(duration); });
    const double seconds = std::chrono::duration<double>(duration).count();
    std::printf("%.0f s each: without the disc, with a reader of the bench's own casting at every tick, with the "
                "disc moving (the Wayland window repainting and the test's cast running throughout), CPU ms per "
                "tick:\n",
                seconds);
    const char* names[] = {"program", "mutter", "pipewire"};
    for (std::size_t i = 0; i < pids.size(); ++i) {
        std::printf("  %-9s %7.3f without, %7.3f cast alone (%+7.3f), %7.3f with the disc (%+7.3f)\n", names[i],
                    idle[i], cast[i], cast[i] - idle[i], running[i], running[i] - idle[i]);
    }
    const e2e::DiscWatch watch = session.Watch(duration, e2e::TickArea(session.Primary()));
    std::printf("  clean shots %d of %d (%.1f %%), %zu places of the disc, the X window beneath repainted before each\n",
                watch.Clean, watch.Shots, 100.0 * watch.Clean / std::max(watch.Shots, 1), watch.Boxes.size());
}

void MeasureReads(int reads) {
    e2e::HeadlessMutter mutter({640, 480});
    SetClientEnvironment(mutter);
    PollLoop loop;
    int arrived = 0;
    // The pixel at (130, 130), the middle of the window the latency is timed on.
    std::uint32_t centre = 0;
    std::vector<std::string> failures;
    screencast::MutterScreenCast reader(
        loop,
        overlay::ReaderEvents{.Arrived =
                               [&](const overlay::Read& read) {
                                   ++arrived;
                                   centre = read.Pixels.At(130 - read.Area.Left, 130 - read.Area.Top) & 0xFFFFFF;
                               },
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
    // frame at the next turn.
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

    // The frame's latency: from an X window's change, sent and handled by
    // Xwayland, to the first read whose pixels show it, asked again at every
    // answer.
    e2e::XConnection x(mutter.XDisplayName());
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    // Grey, which the stage's black background is not.
    constexpr std::uint32_t Grey = 0x808080;
    attributes.background_pixel = Grey;
    const Window window = XCreateWindow(x.Get(), x.Root(), 100, 100, 60, 60, 0, CopyFromParent, InputOutput,
                                        CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapWindow(x.Get(), window);
    x.Sync();
    const auto shows = [&](std::uint32_t colour) {
        return loop.TurnUntil(
            [&] {
                if (centre == colour) {
                    return true;
                }
                const int before = arrived;
                reader.Request({100, 100, 160, 160});
                loop.TurnUntil([&] { return arrived > before || !failures.empty(); }, 2s);
                return centre == colour;
            },
            5s);
    };
    if (!shows(Grey)) {
        std::printf("the window did not reach the reader within 5 s\n");
        return;
    }
    latency.clear();
    for (int change = 0; change < reads; ++change) {
        // Longer than Mutter's gap between frames, so that the change is
        // timed, not the cap of 20 frames a second.
        loop.TurnUntil([] { return false; }, 100ms);
        const std::uint32_t colour = change % 2 == 0 ? 0xFFFFFF : Grey;
        XSetWindowBackground(x.Get(), window, colour);
        XClearWindow(x.Get(), window);
        const auto start = Clock::now();
        x.Sync();
        if (!shows(colour)) {
            std::printf("a change did not reach the reader within 5 s\n");
            return;
        }
        latency.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(latency.begin(), latency.end());
    std::printf("frame latency, a change on the screen to the reader's pixels: %d changes, median %.1f ms, "
                "worst %.1f ms\n",
                reads, latency[latency.size() / 2], latency.back());
}

}  // namespace

int main() {
    // Each part on its own: one that fails says why, its session ended, and
    // the other still measures.
    int status = 0;
    for (const auto& part : {+[] { MeasureRun(5s); }, +[] { MeasureReads(20); }}) {
        try {
            part();
        } catch (const std::exception& error) {
            std::printf("failed: %s\n", error.what());
            status = 1;
        }
    }
    return status;
}
