// How clean the disc is on a desktop: over a gradient wallpaper and a window
// that repaints beneath the disc's path every 100 ms, the share of shots of
// a running disc that show exactly one disc of inverted pixels, the pixels a
// stop leaves changed, and the share of shots of a still disc that show it.
//
//   scene-shots <desktop> [shots]    desktop: none, picom-xrender, picom-glx, xcompmgr
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "harness/Harness.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

CompositorKind Desktop(const std::string& name) {
    if (name == "picom-xrender") {
        return CompositorKind::PicomXrender;
    }
    if (name == "picom-glx") {
        return CompositorKind::PicomGlx;
    }
    if (name == "xcompmgr") {
        return CompositorKind::Xcompmgr;
    }
    return CompositorKind::NoCompositor;
}

// Shots of a disc against the reference, one every ~100 ms: how many show one clean disc.
int CleanShots(const StreicherSession& session, const Image& reference, int shots) {
    int clean = 0;
    for (int shot = 0; shot < shots; ++shot) {
        if (IsOneDisc(CompareForDisc(reference, session.Shot()), TickArea(session.Primary()))) {
            ++clean;
        }
        std::this_thread::sleep_for(100ms);
    }
    return clean;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s none|picom-xrender|picom-glx|xcompmgr [shots]\n", argv[0]);
        return 2;
    }
    const int shots = argc > 2 ? std::atoi(argv[2]) : 100;
    SessionOptions options;
    options.Screen = {1024, 768};
    options.Wallpaper = true;
    options.Compositor = Desktop(argv[1]);
    options.Repainting = Rect{0, 0, 600, 768};
    StreicherSession session(options);

    session.LaunchMovingDisc();
    const int running = CleanShots(session, session.BeforeLaunch(), shots);
    session.PressClient();
    std::this_thread::sleep_for(500ms);
    const int leftover = CompareForDisc(session.BeforeLaunch(), session.Shot()).Changed;
    session.PressClient();
    std::this_thread::sleep_for(300ms);
    const int still = CleanShots(session, session.BeforeLaunch(), shots);
    std::printf("%-14s running: %3d of %d clean   after the stop: %5d pixels changed   still: %3d of %d shown\n",
                argv[1], running, shots, leftover, still, shots);
    return 0;
}
