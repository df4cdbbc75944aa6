// The harness itself where running side by side with other tests makes it
// fail: the display numbers its X servers take, what it started when a test
// is killed, and a server that answers nothing.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "harness/ChildProcess.h"
#include "harness/Eventually.h"
#include "harness/HeadlessCompositor.h"
#include "harness/HeadlessMutter.h"
#include "harness/TemporaryFolder.h"
#include "harness/XConnection.h"
#include "harness/XServerStart.h"
#include "harness/XvfbServer.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

struct ProcessState {
    pid_t Parent = 0;
    pid_t Group = 0;
    char State = '?';
    std::string Name;
};

// What /proc/PID/stat tells; none once the process is gone.
std::optional<ProcessState> ReadState(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) {
        return std::nullopt;
    }
    // "PID (NAME) STATE PPID PGRP ...", where the name may hold anything.
    const auto open = line.find('(');
    const auto close = line.rfind(')');
    ProcessState state;
    state.Name = line.substr(open + 1, close - open - 1);
    std::istringstream rest(line.substr(close + 1));
    rest >> state.State >> state.Parent >> state.Group;
    return state;
}

// Every process below the root, by its id, with its name, and those in their
// process groups that were handed on to another parent (sway's Xwayland).
std::map<pid_t, std::string> Descendants(pid_t root) {
    std::map<pid_t, ProcessState> all;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        if (const auto state = ReadState(std::stoi(name))) {
            all.emplace(std::stoi(name), *state);
        }
    }
    std::map<pid_t, std::string> found;
    std::set<pid_t> groups;
    std::vector<pid_t> next{root};
    while (!next.empty()) {
        const pid_t parent = next.back();
        next.pop_back();
        for (const auto& [pid, state] : all) {
            if (state.Parent == parent) {
                found.emplace(pid, state.Name);
                groups.insert(state.Group);
                next.push_back(pid);
            }
        }
    }
    for (const auto& [pid, state] : all) {
        if (groups.contains(state.Group)) {
            found.emplace(pid, state.Name);
        }
    }
    return found;
}

// Those of the processes still running, named; a zombie has ended.
std::string Living(const std::map<pid_t, std::string>& processes) {
    std::string living;
    for (const auto& [pid, name] : processes) {
        const auto state = ReadState(pid);
        if (state && state->State != 'Z' && state->Name == name) {
            living += " " + name + " (" + std::to_string(pid) + ")";
        }
    }
    return living;
}

bool Named(const std::map<pid_t, std::string>& processes, const std::string& name) {
    for (const auto& [pid, each] : processes) {
        if (each == name) {
            return true;
        }
    }
    return false;
}

// sway looks for its Xwayland's display number among the first 33 only, and
// tests on many cores hold dozens of X servers at once.
TEST(Harness, SwayFindsADisplayNumberForItsXwaylandWhileTheTestsHoldMoreServersThanItLooksAt) {
    std::vector<std::unique_ptr<XvfbServer>> servers;
    for (int held = 0; held < 34; ++held) {
        servers.push_back(std::make_unique<XvfbServer>(ScreenSize{64, 64}));
    }
    const HeadlessCompositor sway(WaylandCompositor::Sway, {320, 240});
    const XConnection x(sway.XDisplayName());
    EXPECT_EQ(x.Size().Width, 320);
}

// ctest kills a test that runs out of time with SIGKILL: no destructor runs.
TEST(Harness, EverythingASessionStartedEndsWithTheTestProcessKilledUnderIt) {
    ChildProcess holder({STREICHER_E2E_SESSION_HOLDER});
    const bool ready = Eventually(
        [&] { return holder.StandardError().find("ready\n") != std::string::npos || !holder.Running(); }, 60s);
    ASSERT_TRUE(ready && holder.Running()) << holder.StandardError();
    const auto started = Descendants(holder.Pid());
    // The servers, and the compositors started through wrappers: sway as
    // another user, KWin under dbus-run-session.
    for (const char* name : {"Xvfb", "kwin_x11", "dbus-daemon", "sway", "Xwayland"}) {
        ASSERT_TRUE(Named(started, name)) << name << " is not among" << Living(started);
    }

    holder.Kill(SIGKILL);
    ASSERT_TRUE(holder.WaitFor(5s));
    EXPECT_TRUE(Eventually([&] { return Living(started).empty(); }, 2s)) << "still running:" << Living(started);
}

struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

// A client that grabs the server and goes quiet, as a compositor stuck inside
// a grab does, leaves every other client waiting: the server is ended.
// Mutter refuses to start its Xwayland where the folder of X's sockets has
// no sticky bit: a folder that sessions side by side make must never show
// without it, however many make it at once.
TEST(Harness, TheFolderOfXSocketsShowsOnlyWholeWithItsStickyBit) {
    const TemporaryFolder folder("streicher-sockets");
    for (int round = 0; round < 200; ++round) {
        const std::filesystem::path sockets = folder.Path() / ("X11-unix-" + std::to_string(round));
        std::atomic<bool> made = false;
        std::atomic<bool> halfMade = false;
        std::jthread watcher([&] {
            for (bool last = false; !last;) {
                last = made;
                struct stat seen {};
                if (lstat(sockets.c_str(), &seen) == 0 && (seen.st_mode & S_ISVTX) == 0) {
                    halfMade = true;
                }
            }
        });
        std::jthread other([&] { MakeSocketFolder(sockets); });
        MakeSocketFolder(sockets);
        other.join();
        made = true;
        watcher.join();
        ASSERT_FALSE(halfMade) << "round " << round << ": the folder showed without its sticky bit";
        struct stat whole {};
        ASSERT_EQ(lstat(sockets.c_str(), &whole), 0);
        EXPECT_EQ(whole.st_mode & 07777, 01777u);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 200)
        << "a folder made beside the sockets' stayed";
}

// Where there is no folder of X's sockets yet (a fresh /tmp), the first
// Xwayland to start must not leave it one that Mutter refuses: sway's runs as
// another user and would make it its own, without the sticky bit.
TEST(Harness, MutterStartsItsXwaylandAfterASwayHasStartedItsOwn) {
    if (!CompositorInstalled(WaylandCompositor::Sway)) {
        GTEST_SKIP() << "sway is not installed";
    }
    if (const auto missing = Missing(GnomeDesktop::Mutter)) {
        GTEST_SKIP() << *missing;
    }
    const HeadlessCompositor sway(WaylandCompositor::Sway, ScreenSize{320, 240});
    const HeadlessMutter mutter(ScreenSize{320, 240}, false);
    EXPECT_FALSE(mutter.XDisplayName().empty());
}

TEST(Harness, AServerHeldGrabbedIsEndedWithinSeconds) {
    XvfbServer server({320, 240});
    const std::unique_ptr<xcb_connection_t, Disconnect> holder(xcb_connect(server.DisplayName().c_str(), nullptr));
    ASSERT_EQ(xcb_connection_has_error(holder.get()), 0);
    xcb_grab_server(holder.get());
    // The grab holds once a request after it is answered.
    std::free(xcb_get_input_focus_reply(holder.get(), xcb_get_input_focus(holder.get()), nullptr));
    EXPECT_TRUE(Eventually([&] { return !server.Running(); }, 20s)) << "the server held grabbed still runs";
}

}  // namespace
}  // namespace e2e
