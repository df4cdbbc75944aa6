// The disc under headless GNOME's Mutter, read through Mutter's screen cast:
// the CPU that the program, Mutter and PipeWire spend per tick while the
// disc moves over a repainting Wayland-native window, the shots of the test's
// own cast that show one clean disc, and, with the reader alone in this
// process, the time from a request to the pixels that answer it.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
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
#include "backends/dbus/Bus.h"
#include "backends/screencast/AreaCast.h"
#include "backends/screencast/MutterScreenCast.h"
#include "harness/Environment.h"
#include "harness/Eventually.h"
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

// Mutter's reader alone, in this process, asked for the disc's box at every
// tick as the program asks: what the cast costs without the overlay.
void CastAlone(const e2e::HeadlessMutter& mutter, std::chrono::milliseconds duration) {
    e2e::EnterEnvironment(mutter.ClientEnvironment());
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

// A window of the bench's own in the disc's stead: 60x60, override-redirect,
// moved by a step at every tick and turned at the screen's edges.
class MovedWindow {
public:
    MovedWindow(const e2e::XConnection& x, const mask::Box& screen, int stepX, int stepY)
        : x_(x), screen_(screen), stepX_(stepX), stepY_(stepY) {
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = 0x808080;
        window_ = XCreateWindow(x_.Get(), x_.Root(), box_.Left, box_.Top, 60, 60, 0, CopyFromParent, InputOutput,
                                CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
        XMapRaised(x_.Get(), window_);
        x_.Sync();
    }
    MovedWindow(const MovedWindow&) = delete;
    MovedWindow& operator=(const MovedWindow&) = delete;
    ~MovedWindow() {
        XDestroyWindow(x_.Get(), window_);
        x_.Sync();
    }

    const mask::Box& Box() const { return box_; }
    // Where the next tick puts it.
    mask::Box Next() const {
        int left = box_.Left + stepX_;
        int top = box_.Top + stepY_;
        left = std::clamp(left, screen_.Left, screen_.Right - 60);
        top = std::clamp(top, screen_.Top, screen_.Bottom - 60);
        return {left, top, left + 60, top + 60};
    }
    void Tick() {
        const mask::Box next = Next();
        if (next.Left == screen_.Left || next.Right == screen_.Right) {
            stepX_ = -stepX_;
        }
        if (next.Top == screen_.Top || next.Bottom == screen_.Bottom) {
            stepY_ = -stepY_;
        }
        box_ = next;
        XMoveWindow(x_.Get(), window_, box_.Left, box_.Top);
        XFlush(x_.Get());
    }

private:
    const e2e::XConnection& x_;
    mask::Box screen_;
    int stepX_;
    int stepY_;
    mask::Box box_{300, 200, 360, 260};
    Window window_ = 0;
};

std::string MutterOwner(dbus::Bus& bus) {
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    const char* owner = nullptr;
    if (sd_bus_call_method(bus.Raw(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "GetNameOwner", &error, &reply, "s", "org.gnome.Mutter.ScreenCast") < 0 ||
        sd_bus_message_read(reply, "s", &owner) < 0) {
        sd_bus_error_free(&error);
        throw std::runtime_error("Mutter's screen cast has no owner on the bus");
    }
    std::string name = owner;
    sd_bus_message_unref(reply);
    return name;
}

// The moved window for duration, with a cast as cast says: none, the whole
// monitor, or 180x180 around the window, made anew whenever its next place
// would leave the area (the old one goes with the new one's first frame).
// Gives how many casts it made.
enum class Cast { Nothing, WholeMonitor, Following };
int MoveWindow(const e2e::MutterSession& session, const e2e::XConnection& x, int stepX, int stepY, Cast cast,
               std::chrono::milliseconds duration) {
    const e2e::Rect primary = session.Primary();
    const mask::Box monitor{primary.Left, primary.Top, primary.Right, primary.Bottom};
    PollLoop loop;
    dbus::Bus bus(loop);
    const std::string owner = MutterOwner(bus);
    MovedWindow window(x, monitor, stepX, stepY);
    // Each cast with the number it was made as.
    std::vector<std::pair<int, std::unique_ptr<screencast::AreaCast>>> casts;
    std::vector<std::string> failures;
    int made = 0;
    const auto castAround = [&](const mask::Box& area) {
        const int number = ++made;
        casts.emplace_back(number, std::make_unique<screencast::AreaCast>(
            loop, bus, owner, area, screencast::MutterScreenCast::StepLimit,
            screencast::AreaCastEvents{
                .Framed =
                    [&casts, number] {
                        // The older casts go once the newest has a frame.
                        if (casts.size() > 1 && casts.back().first == number) {
                            casts.erase(casts.begin(), casts.end() - 1);
                        }
                    },
                .Failed = [&failures](const std::string& reason) { failures.push_back(reason); },
            }));
    };
    if (cast == Cast::WholeMonitor) {
        castAround(monitor);
    }
    const auto end = Clock::now() + duration;
    auto tick = Clock::now();
    while (Clock::now() < end && failures.empty()) {
        tick += 50ms;
        loop.TurnUntil([&] { return Clock::now() >= tick; }, 60ms);
        if (cast == Cast::Following) {
            const mask::Box next = window.Next();
            const bool held = !casts.empty() && casts.back().second->Area().Intersected(next) == next;
            if (!held) {
                const int left = (next.Left + next.Right) / 2 - 90;
                const int top = (next.Top + next.Bottom) / 2 - 90;
                castAround(mask::Box{left, top, left + 180, top + 180}.Intersected(monitor));
            }
        }
        window.Tick();
    }
    if (!failures.empty()) {
        throw std::runtime_error("a cast of the bench's own failed: " + failures.front());
    }
    return made;
}

// The disc's step, from the places that shots of it saw one tick apart or
// more: the nearest pair of distinct places. Mutter dithers its background
// anew for each cast it paints: the shots are judged within a level.
std::pair<int, int> DiscStep(e2e::MutterSession& session) {
    std::vector<e2e::Rect> places;
    const auto end = Clock::now() + 600ms;
    while (Clock::now() < end) {
        const e2e::Rect box = e2e::CompareForDisc(session.BeforeLaunch(), session.Shot(), 1).Box;
        if (box.Width() == e2e::DiscSide && box.Height() == e2e::DiscSide &&
            (places.empty() || !(places.back().Left == box.Left && places.back().Top == box.Top))) {
            places.push_back(box);
        }
    }
    std::pair<int, int> step{15, 10};
    int nearest = 1 << 30;
    for (std::size_t i = 1; i < places.size(); ++i) {
        const int dx = std::abs(places[i].Left - places[i - 1].Left);
        const int dy = std::abs(places[i].Top - places[i - 1].Top);
        if (std::max(dx, dy) > 0 && std::max(dx, dy) < nearest) {
            nearest = std::max(dx, dy);
            step = {dx, dy};
        }
    }
    return step;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Mutter's CPU side by side in one session at 1280x720, in interleaved
// rounds: the program's disc moving, and a moved window at the disc's step
// without a cast, with a cast of the whole monitor (as the program cast
// before) and with the following cast, the limit of casting the disc's
// neighbourhood.
void MeasureSideBySide(int rounds, std::chrono::milliseconds duration) {
    e2e::MutterSession session({.Output = {1280, 720}, .WaylandWindow = false});
    e2e::EnterEnvironment(session.Mutter().ClientEnvironment());
    const pid_t mutter = session.Mutter().MutterPid();
    const char* names[] = {"the program's disc", "moved window, no cast (the floor)",
                           "moved window, whole-monitor cast", "moved window, following 180x180 cast (the limit)"};
    std::vector<double> figures[4];
    const double seconds = std::chrono::duration<double>(duration).count();
    for (int round = 0; round < rounds; ++round) {
        // Mutter at times drops a press on a window it has just shown.
        const bool launched = e2e::Eventually(
            [&] {
                session.ClickSauron();
                return e2e::Eventually(
                    [&] { return !e2e::CompareForDisc(session.BeforeLaunch(), session.Shot(), 1).Blank(); }, 3s);
            },
            9s, 0ms);
        if (!launched) {
            throw std::runtime_error("no disc after three clicks on Sauron");
        }
        const auto [stepX, stepY] = DiscStep(session);
        int remade = 0;
        double cpu[4];
        session.WithoutTap([&] {
            double before = ProcessCpuMs(mutter);
            std::this_thread::sleep_for(duration);
            cpu[0] = (ProcessCpuMs(mutter) - before) / seconds;
            session.PressClient();
            if (!e2e::Eventually([&] { return session.Mutter().CastNodes() == 0; }, 5s, 20ms)) {
                throw std::runtime_error("the program's cast outlived the stop");
            }
            // The window's three runs in an order of their own each round.
            for (int run = 0; run < 3; ++run) {
                const int which = 1 + (run + round) % 3;
                before = ProcessCpuMs(mutter);
                const int made = MoveWindow(session, session.X(), stepX, stepY,
                                            which == 1 ? Cast::Nothing : which == 2 ? Cast::WholeMonitor : Cast::Following,
                                            duration);
                cpu[which] = (ProcessCpuMs(mutter) - before) / seconds;
                if (which == 3) {
                    remade = made;
                }
            }
        });
        std::printf("round %d, step (%d, %d): disc %.0f, floor %.0f, whole monitor %.0f, following %.0f ms/s "
                    "(%d casts)\n",
                    round + 1, stepX, stepY, cpu[0], cpu[1], cpu[2], cpu[3], remade);
        std::fflush(stdout);
        for (int i = 0; i < 4; ++i) {
            figures[i].push_back(cpu[i]);
        }
    }
    std::printf("Mutter's CPU, ms per second, medians of %d interleaved %.0f s runs at 1280x720:\n", rounds, seconds);
    for (int i = 0; i < 4; ++i) {
        std::printf("  %-50s %6.0f\n", names[i], Median(figures[i]));
    }
    std::printf("  the disc against the following cast %.2fx, against the whole-monitor cast %.2fx\n",
                Median(figures[0]) / Median(figures[3]), Median(figures[0]) / Median(figures[2]));
}

void MeasureReads(int reads) {
    e2e::HeadlessMutter mutter({640, 480});
    e2e::EnterEnvironment(mutter.ClientEnvironment());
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

int main(int argc, char** argv) {
    // Each part on its own: one that fails says why, its session ended, and
    // the others still measure. "side-by-side" runs that part alone.
    const bool sideBySideOnly = argc > 1 && std::string(argv[1]) == "side-by-side";
    std::vector<void (*)()> parts;
    if (!sideBySideOnly) {
        parts.push_back(+[] { MeasureRun(5s); });
        parts.push_back(+[] { MeasureReads(20); });
    }
    parts.push_back(+[] { MeasureSideBySide(5, 5s); });
    int status = 0;
    for (const auto& part : parts) {
        try {
            part();
        } catch (const std::exception& error) {
            std::printf("failed: %s\n", error.what());
            status = 1;
        }
    }
    return status;
}
