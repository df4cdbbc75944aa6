// The program under GNOME's Mutter on Wayland, on Mutter's Xwayland.
#include <gtest/gtest.h>

#include <thread>

#include "harness/Harness.h"
#include "harness/MutterSession.h"

using namespace e2e;
using namespace std::chrono_literals;

TEST(MutterHarness, Starts) {
    MutterSession session;
    const Image shot = session.Shot();
    EXPECT_EQ(shot.Area.Width(), 640);
    std::printf("nodes %d\n", session.Mutter().CastNodes());
    {
        FILE* f = std::fopen("/tmp/wt20-shot.ppm", "wb");
        std::fprintf(f, "P6 %d %d 255\n", shot.Area.Width(), shot.Area.Height());
        for (auto p : shot.Pixels) { std::fputc((p >> 16) & 255, f); std::fputc((p >> 8) & 255, f); std::fputc(p & 255, f); }
        std::fclose(f);
    }
    for (const auto& e : session.Mutter().ClientEnvironment()) std::printf("%s\n", e.c_str());
    [[maybe_unused]] int r = std::system(("XDG_RUNTIME_DIR=" + session.Mutter().ClientEnvironment()[3].substr(16) + " pw-cli ls Node | grep -i name").c_str());
    session.ClickSauron();
    std::this_thread::sleep_for(2s);
    std::printf("stderr %s\n", session.Program().StandardError().c_str());
    for (auto& w : ViewableNamedWindows(session.X())) std::printf("window %s\n", w.second.c_str());
}
