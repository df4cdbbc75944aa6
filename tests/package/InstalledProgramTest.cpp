// The program as the Debian package installs it, unpacked into a root of its
// own by the package test: it must start, run the disc, stop it and end just
// as the build's own program does, with nothing from the build tree.
#include <gtest/gtest.h>

#include <chrono>

#include "harness/Harness.h"

using namespace std::chrono_literals;

TEST(InstalledProgram, RunsStopsAndEndsTheDisc) {
    e2e::SessionOptions options;
    options.Program = {STREICHER_INSTALLED_PROGRAM};
    e2e::StreicherSession session(options);
    session.LaunchMovingDisc();
    EXPECT_GE(session.WatchDisc(500ms, e2e::TickArea(session.Primary())).size(), 3u);
    session.PressClient();
    EXPECT_TRUE(session.WaitForScreen(session.BeforeLaunch())) << "the stop did not erase the disc";
    const e2e::ExitStatus status = session.Close();
    EXPECT_TRUE(e2e::ExitedWith(0, status)) << session.Program().StandardError();
}
