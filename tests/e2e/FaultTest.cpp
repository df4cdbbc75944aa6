// Faults at the program's edges: a refused timer, a server that goes away, a
// display that is not there.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "harness/Harness.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

// The lowest descriptor number the process does not use: a limit there leaves
// it no room for one more.
rlim_t LowestFreeDescriptor(pid_t pid) {
    std::vector<int> used;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
        used.push_back(std::stoi(entry.path().filename().string()));
    }
    std::sort(used.begin(), used.end());
    int lowest = 0;
    for (const int fd : used) {
        if (fd == lowest) {
            ++lowest;
        }
    }
    return static_cast<rlim_t>(lowest);
}

void SetOpenFileLimit(pid_t pid, rlim_t soft) {
    rlimit current{};
    ASSERT_EQ(prlimit(pid, RLIMIT_NOFILE, nullptr, &current), 0);
    const rlimit wanted{soft, current.rlim_max};
    ASSERT_EQ(prlimit(pid, RLIMIT_NOFILE, &wanted, nullptr), 0);
}

// The other windows with a name that the program shows besides its own.
std::vector<std::pair<Window, std::string>> OtherWindows(const StreicherSession& session) {
    auto windows = ViewableNamedWindows(session.X());
    std::erase_if(windows, [&](const auto& named) { return named.first == session.MainWindow(); });
    return windows;
}

bool IsOneLine(const std::string& text) {
    return !text.empty() && text.back() == '\n' && std::count(text.begin(), text.end(), '\n') == 1;
}

// The tests' own servers take the lowest free display numbers, so none
// answers on this one.
constexpr const char* UnusedDisplay = ":59999";

}  // namespace

TEST(Faults, ARefusedTimerShowsTheErrorAndALaterLaunchRuns) {
    StreicherSession session;
    const pid_t pid = session.Program().Pid();
    rlimit original{};
    ASSERT_EQ(prlimit(pid, RLIMIT_NOFILE, nullptr, &original), 0);
    // With every allowed descriptor in use, the kernel refuses the timer.
    SetOpenFileLimit(pid, LowestFreeDescriptor(pid));

    session.ClickSauron();
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (OtherWindows(session).empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    const auto boxes = OtherWindows(session);
    ASSERT_EQ(boxes.size(), 1u) << "no error box; stderr:\n" << session.Program().StandardError();
    EXPECT_EQ(boxes.front().second, "streicher") << "the box is captioned with the application's title";
    EXPECT_TRUE(session.Program().Running());

    // The disc of the failed launch stands still. It was drawn before the box
    // came up, which may hide some or all of it: judge what lies outside.
    std::this_thread::sleep_for(100ms);
    const Rect box = ClientRect(session.X(), boxes.front().first);
    const auto outsideTheBox = [&](Image image) {
        for (std::size_t index = 0; index < image.Pixels.size(); ++index) {
            const Point at{static_cast<int>(index % static_cast<std::size_t>(image.Area.Width())),
                           static_cast<int>(index / static_cast<std::size_t>(image.Area.Width()))};
            if (box.Contains(at)) {
                image.Pixels[index] = 0;
            }
        }
        return image;
    };
    const Image shot = outsideTheBox(session.Grab());
    const DiscView view = CompareForDisc(outsideTheBox(session.BeforeLaunch()), shot);
    EXPECT_EQ(view.NotInverted, 0) << "in " << view.Box;
    EXPECT_LE(view.Box.Width(), DiscSide);
    EXPECT_LE(view.Box.Height(), DiscSide);
    EXPECT_TRUE(LaunchArea(session.Primary()).Contains(view.Box)) << view.Box;
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(outsideTheBox(session.Grab()), shot) << "the disc of the failed launch moves";

    SetOpenFileLimit(pid, original.rlim_cur);
    SendDeleteWindow(session.X(), boxes.front().first);
    const auto closed = std::chrono::steady_clock::now() + 3s;
    while (WindowIsViewable(session.X(), boxes.front().first) && std::chrono::steady_clock::now() < closed) {
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_FALSE(WindowIsViewable(session.X(), boxes.front().first)) << "the error box did not close";
    session.WaitPainted();
    session.Rebase();
    // The still disc of the failed launch is part of the screen now; a new
    // launch moves a disc of its own. The button holds the focus again, so
    // the keyboard launches.
    session.TapKey(XK_space);
    const Image relaunched = session.WaitForChange(session.BeforeLaunch());
    EXPECT_TRUE(IsOneDisc(CompareForDisc(session.BeforeLaunch(), relaunched), LaunchArea(session.Primary())));
    if (session.WatchDisc(500ms, LaunchArea(session.Primary())).size() < 2) {
        // A zero step: stop it, and the timer must run for the next launch.
        session.PressClient();
        ASSERT_TRUE(session.WaitForScreen(session.BeforeLaunch()));
        session.LaunchMovingDisc();
    }
}

TEST(Faults, TheServerGoingAwayEndsTheProgramWithOneLineAndStatusOne) {
    StreicherSession session;
    session.LaunchMovingDisc();
    session.DropConnection();
    session.Server().Kill();
    const auto status = session.Program().WaitFor(1000ms);
    ASSERT_TRUE(status) << "still running a second after the server went away";
    EXPECT_TRUE(status->Exited && status->Code == 1) << Describe(*status);
    EXPECT_FALSE(status->CoreDumped);
    const std::string error = session.Program().StandardError();
    EXPECT_TRUE(IsOneLine(error)) << "stderr:\n" << error;
}

struct MissingDisplay {
    const char* Name;
    std::optional<std::string> Display;  // none: DISPLAY unset
};

void PrintTo(const MissingDisplay& display, std::ostream* out) {
    *out << display.Name;
}

class NoDisplay : public ::testing::TestWithParam<MissingDisplay> {};

TEST_P(NoDisplay, SaysSoInOneLineNamingTheDisplayAndExitsWithOne) {
    ChildOptions options;
    if (GetParam().Display) {
        options.Set = {"DISPLAY=" + *GetParam().Display};
    } else {
        options.Unset = {"DISPLAY"};
    }
    ChildProcess program(ProgramCommand(), options);
    const auto status = program.WaitFor(10s);
    ASSERT_TRUE(status) << "still running without a display";
    EXPECT_TRUE(status->Exited && status->Code == 1) << Describe(*status);
    const std::string error = program.StandardError();
    EXPECT_TRUE(IsOneLine(error)) << "stderr:\n" << error;
    if (GetParam().Display) {
        EXPECT_NE(error.find(*GetParam().Display), std::string::npos) << "stderr:\n" << error;
    }
}

INSTANTIATE_TEST_SUITE_P(UnsetOrUnused, NoDisplay,
                         ::testing::Values(MissingDisplay{"Unset", std::nullopt},
                                           MissingDisplay{"Unused", UnusedDisplay}),
                         [](const ::testing::TestParamInfo<MissingDisplay>& info) {
                             return std::string(info.param.Name);
                         });
