// What paints of another client beneath a still disc cost the program: over
// a gradient wallpaper under picom, a window of another client's exactly
// beneath a still disc makes small paints (4 x 4 fills, each a request of its
// own) at a given pace. Figures: the program's CPU with the disc standing
// over the window idle and while the window paints, the paints made a
// second, and the Damage events the server sent the program a second.
//
//   streicher-paints-beneath [paints a second] [seconds]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "harness/DeliveredEvents.h"
#include "harness/Harness.h"
#include "harness/PaintStorm.h"
#include "harness/ShotWaits.h"
#include "ProcessCpu.h"

using namespace e2e;
using namespace std::chrono_literals;

int main(int argc, char** argv) {
    const int perSecond = argc > 1 ? std::atoi(argv[1]) : 80000;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 5;
    SessionOptions options;
    options.Wallpaper = true;
    options.Compositor = CompositorKind::PicomXrender;
    StreicherSession session(options);
    const Rect still = StillDiscAwayFromTheClientIn(session);
    if (still.Empty()) {
        std::fprintf(stderr, "no still disc\n");
        return 1;
    }
    PaintStorm storm(session.Server().DisplayName(), still);
    int opcode = 0, damageEvents = 0, errors = 0;
    if (!XQueryExtension(session.X().Get(), "DAMAGE", &opcode, &damageEvents, &errors)) {
        std::fprintf(stderr, "the server has no Damage extension\n");
        return 1;
    }
    const pid_t program = session.Program().Pid();
    const double wall = seconds * 1000.0;

    std::this_thread::sleep_for(1s);
    double before = ProcessCpuMs(program);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double idle = ProcessCpuMs(program) - before;

    const DeliveredEvents damage(session.Server().DisplayName(), static_cast<std::uint8_t>(damageEvents));
    const auto start = std::chrono::steady_clock::now();
    before = ProcessCpuMs(program);
    storm.Paint(perSecond * seconds, perSecond);
    const double painting = ProcessCpuMs(program) - before;
    const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const long told = damage.To(session.MainWindow());

    std::printf("program CPU, the disc standing still: %5.2f %% idle, %5.2f %% with %.0f paints a second beneath it\n",
                100.0 * idle / wall, 100.0 * painting / took, perSecond * seconds * 1000.0 / took);
    std::printf("Damage events to the program: %.0f a second\n", told * 1000.0 / took);
    return 0;
}
