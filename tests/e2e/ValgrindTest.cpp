// The native program under valgrind's memcheck through a scripted run: start,
// launch, a few ticks, stop, close.
#include <gtest/gtest.h>

#include <thread>

#include "harness/Harness.h"

using namespace e2e;
using namespace std::chrono_literals;

TEST(Valgrind, AScriptedRunHasNoErrorsAndNoDefiniteLeaks) {
    // Only definite leaks count as errors here; blocks still reachable at exit do not fail the
    // run. A suppression block printed for each error ends up in the report below.
    std::vector<std::string> command = {"valgrind",
                                        "--tool=memcheck",
                                        "--error-exitcode=99",
                                        "--leak-check=full",
                                        "--show-leak-kinds=definite",
                                        "--errors-for-leak-kinds=definite",
                                        "--num-callers=30",
                                        "--gen-suppressions=all",
                                        "--suppressions=" STREICHER_VALGRIND_SUPPRESSIONS};
    // The program's words go last, since valgrind takes its first non-option word as the program
    // to run.
    for (const auto& word : NativeProgramCommand()) {
        command.push_back(word);
    }
    SessionOptions options;
    options.Program = command;
    // Memcheck slows the program many times over, hence the long waits here and below.
    options.StartTimeout = 60s;
    options.Settle = 2s;
    StreicherSession session(options);

    session.ClickSauron();
    const Image shot = session.WaitForChange(session.BeforeLaunch(), 20s);
    EXPECT_TRUE(IsOneDisc(CompareForDisc(session.BeforeLaunch(), shot), LaunchArea(session.Primary())));
    std::this_thread::sleep_for(500ms);
    session.PressClient();
    EXPECT_TRUE(session.WaitForScreen(session.BeforeLaunch(), 20s)) << "the stop did not erase the disc";

    // The leak check and the error summary come only at exit, so the program must close before its
    // report is read.
    const ExitStatus status = session.Close(60s);
    const std::string report = session.Program().StandardError();
    // Memcheck turns the exit status into 99 on any error and otherwise passes on the program's
    // own, so 0 covers both.
    EXPECT_TRUE(ExitedWith(0, status)) << report;
    EXPECT_NE(report.find("ERROR SUMMARY: 0 errors"), std::string::npos) << report;
}
