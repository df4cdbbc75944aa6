// The disc under the tests' own compositor (ext-image-copy-capture, see
// compositor/TestCompositor.h), a thread of this process, through a rootless
// Xwayland of its own at 1280x720: the CPU per tick of the program, of the
// compositor (this process, which does nothing else meanwhile) and of
// Xwayland while the disc runs. The program is the build's own, or the
// command given, so that two builds' programs are measured alike.
//
//   streicher-image-copy-ticks [seconds] [program [arguments]]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "ProcessCpu.h"
#include "compositor/TestCompositor.h"
#include "harness/ChildProcess.h"
#include "harness/Input.h"
#include "harness/ProgramUnderTest.h"
#include "harness/ShotWaits.h"
#include "harness/Windows.h"
#include "harness/XConnection.h"
#include "harness/XServerStart.h"

using namespace e2e;
using namespace std::chrono_literals;

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    const std::vector<std::string> program =
        argc > 2 ? std::vector<std::string>(argv + 2, argv + argc) : NativeProgramCommand();
    try {
        TestCompositor compositor({.Output = {1280, 720}});
        // A pattern that differs from pixel to pixel, whose inversion is
        // seen anywhere.
        compositor.Paint([](int x, int y) {
            return static_cast<std::uint32_t>((x * 7 + y * 3) & 0xFF) << 16 |
                   static_cast<std::uint32_t>((x * 5 + y * 11 + 64) & 0xFF) << 8 | ((x / 8 + y / 8) % 2 ? 0x30 : 0xC0);
        });
        ChildOptions onCompositor;
        onCompositor.Set = compositor.ClientEnvironment();
        onCompositor.Unset = {"DISPLAY"};
        const StartedXServer xwayland =
            StartXServer({"Xwayland", "-rootless", "-ac", "-noreset", "-nolisten", "tcp"}, onCompositor, "Xwayland");
        const XConnection x(xwayland.DisplayName);
        ChildOptions onDesktop = onCompositor;
        onDesktop.Set.push_back("DISPLAY=" + xwayland.DisplayName);
        ChildProcess streicher(program, onDesktop);
        const Window window = WaitForWindow(x, "Streicher", 20s);
        const Image before = compositor.Shot();
        // Xwayland has no seat here: the click is sent to the window.
        SendClick(x, window, InClient({0, 0, ClientRect(x, window).Width(), 0}, SauronCentreInDesign));
        if (WaitForInversions([&] { return compositor.Shot(); }, before, 5s) == before) {
            std::printf("streicher-image-copy-ticks: no disc after a click on Sauron\n");
            return 1;
        }

        const std::vector<pid_t> pids{streicher.Pid(), getpid(), xwayland.Process->Pid()};
        std::vector<double> spent;
        for (const pid_t pid : pids) {
            spent.push_back(-ProcessRunMs(pid));
        }
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        for (std::size_t i = 0; i < pids.size(); ++i) {
            spent[i] += ProcessRunMs(pids[i]);
        }
        const double ticks = seconds * 20.0;
        std::printf("Streicher under the tests' own compositor (ext-image-copy-capture), 1280x720, %d s\n", seconds);
        std::printf("  %-26s %8.3f\n", "program CPU ms/tick", spent[0] / ticks);
        std::printf("  %-26s %8.3f\n", "compositor CPU ms/tick", spent[1] / ticks);
        std::printf("  %-26s %8.3f\n", "Xwayland CPU ms/tick", spent[2] / ticks);
    } catch (const std::exception& error) {
        std::printf("streicher-image-copy-ticks: %s\n", error.what());
        return 1;
    }
    return 0;
}
