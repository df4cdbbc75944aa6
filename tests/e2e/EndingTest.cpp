// The ways a running program is ended from outside: the signals a terminal or
// a session's log-out sends, and another client destroying its window. Each
// ends it as a close of the window does: the window's destroy handler runs and
// releases the screen, and the status is 0, also where another client has
// destroyed what shows the disc.
#include <X11/Xproto.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <thread>

#include "harness/Harness.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

struct Ending {
    const char* Name;
    std::function<void(StreicherSession&)> End;
};

void PrintTo(const Ending& ending, std::ostream* out) {
    *out << ending.Name;
}

std::function<void(StreicherSession&)> Signal(int signal) {
    return [signal](StreicherSession& session) { session.Program().Kill(signal); };
}

void DestroyTheWindow(StreicherSession& session) {
    XDestroyWindow(session.X().Get(), session.MainWindow());
    session.X().Sync();
}

class EndedFromOutside : public ::testing::TestWithParam<Ending> {};
class EndedAfterTheOverlayWasDestroyed : public ::testing::TestWithParam<Ending> {};

const auto EndingSignals = ::testing::Values(Ending{"SIGTERM", Signal(SIGTERM)}, Ending{"SIGINT", Signal(SIGINT)},
                                             Ending{"SIGHUP", Signal(SIGHUP)});

std::string EndingName(const ::testing::TestParamInfo<Ending>& info) {
    return info.param.Name;
}

}  // namespace

TEST_P(EndedFromOutside, EndsAsACloseDoesAndReleasesTheScreen) {
    StreicherSession session;
    const RequestLog log(session.Server().DisplayName(), {X_CreateGC, X_FreeGC});
    session.LaunchMovingDisc();
    const auto fromProgram = [&](const LoggedRequest& request) {
        return IsOwnedBy(session.MainWindow(), request.ClientBase);
    };
    // The screen's device context is a GC on the root window.
    std::uint32_t screenGc = 0;
    for (const LoggedRequest& request : log.Requests()) {
        if (request.Opcode == X_CreateGC && fromProgram(request) && request.Field(8) == session.X().Root()) {
            screenGc = request.Field(4);
        }
    }
    ASSERT_NE(screenGc, 0u) << "the launch drew with no GC on the root";

    GetParam().End(session);
    const auto status = session.Program().WaitFor(5s);
    ASSERT_TRUE(status) << "still running";
    EXPECT_TRUE(ExitedWith(0, *status));
    EXPECT_EQ(session.Program().StandardError(), "");
    EXPECT_TRUE(log.WaitFor(
        [&](const LoggedRequest& request) {
            return request.Opcode == X_FreeGC && fromProgram(request) && request.Field(4) == screenGc;
        },
        2s))
        << "the screen was not released";
}

INSTANTIATE_TEST_SUITE_P(SignalsAndOtherClients, EndedFromOutside,
                         ::testing::Values(Ending{"SIGTERM", Signal(SIGTERM)}, Ending{"SIGINT", Signal(SIGINT)},
                                           Ending{"SIGHUP", Signal(SIGHUP)},
                                           Ending{"WindowDestroyed", DestroyTheWindow}),
                         EndingName);

// Another client destroys the window that shows the disc on a composited
// desktop: the program's errors come up in a box, and the screen's release
// at the end meets the window gone. The ending still ends it, as a close does.
TEST_P(EndedAfterTheOverlayWasDestroyed, EndsWithStatusZero) {
    SessionOptions options;
    options.Wallpaper = true;
    options.Compositor = CompositorKind::PicomXrender;
    StreicherSession session(options);
    session.LaunchMovingDisc();
    const auto overlay = ProgramOverlay(session.X());
    ASSERT_TRUE(overlay) << "a compositor runs, but the disc has no window of its own";
    XDestroyWindow(session.X().Get(), *overlay);
    session.X().Sync();
    // A few ticks meet the loss first.
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(session.Program().Running()) << session.Program().StandardError();

    GetParam().End(session);
    const auto status = session.Program().WaitFor(5s);
    ASSERT_TRUE(status) << "still running";
    EXPECT_TRUE(ExitedWith(0, *status)) << session.Program().StandardError();
    // The window another client destroyed is gone already: its release is no error.
    EXPECT_EQ(session.Program().StandardError(), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, EndedAfterTheOverlayWasDestroyed, EndingSignals, EndingName);
