// Faults at the program's edges: a refused timer, a server that goes away or
// never answers, a display that is not there or malformed, a refused
// authorization, an X error of no request's own, a disk that takes no writes.
#include <X11/Xproto.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <memory>
#include <thread>

#include "harness/Eventually.h"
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

// The program's other windows once one has come up, or none after a while.
std::vector<std::pair<Window, std::string>> WaitForBoxes(StreicherSession& session) {
    std::vector<std::pair<Window, std::string>> boxes;
    Eventually([&] { return !(boxes = OtherWindows(session)).empty() || !session.Program().Running(); }, 3s);
    return OtherWindows(session);
}

// Whether the window leaves the screen within a while.
bool WaitUntilGone(const StreicherSession& session, Window window) {
    return Eventually([&] { return !WindowIsViewable(session.X(), window); }, 3s);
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
    const auto boxes = WaitForBoxes(session);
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
    const Image shot = outsideTheBox(session.Shot());
    const DiscView view = CompareForDisc(outsideTheBox(session.BeforeLaunch()), shot);
    EXPECT_EQ(view.NotInverted, 0) << "in " << view.Box;
    EXPECT_LE(view.Box.Width(), DiscSide);
    EXPECT_LE(view.Box.Height(), DiscSide);
    EXPECT_TRUE(LaunchArea(session.Primary()).Contains(view.Box)) << view.Box;
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(outsideTheBox(session.Shot()), shot) << "the disc of the failed launch moves";

    SetOpenFileLimit(pid, original.rlim_cur);
    SendDeleteWindow(session.X(), boxes.front().first);
    ASSERT_TRUE(WaitUntilGone(session, boxes.front().first)) << "the error box did not close";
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

TEST(Faults, ASignalWhileAnErrorBoxIsUpEndsTheProgramAsAClose) {
    StreicherSession session;
    const pid_t pid = session.Program().Pid();
    SetOpenFileLimit(pid, LowestFreeDescriptor(pid));
    session.ClickSauron();
    ASSERT_EQ(WaitForBoxes(session).size(), 1u) << "no error box; stderr:\n" << session.Program().StandardError();

    session.Program().Kill(SIGTERM);
    const auto status = session.Program().WaitFor(5s);
    ASSERT_TRUE(status) << "the box held the ending up";
    EXPECT_TRUE(ExitedWith(0, *status));
}

TEST(Faults, TheServerGoingAwayEndsTheProgramWithOneLineAndStatusOne) {
    StreicherSession session;
    session.LaunchMovingDisc();
    session.DropConnection();
    session.Server().Kill();
    const auto status = session.Program().WaitFor(1000ms);
    ASSERT_TRUE(status) << "still running a second after the server went away";
    EXPECT_TRUE(ExitedWith(1, *status));
    EXPECT_FALSE(status->CoreDumped);
    const std::string error = session.Program().StandardError();
    EXPECT_TRUE(IsOneLine(error)) << "stderr:\n" << error;
    EXPECT_NE(error.find("Verbindung zum X-Server auf \"" + session.Server().DisplayName() + "\" ist abgerissen"),
              std::string::npos)
        << "stderr:\n" << error;
}

struct MissingDisplay {
    const char* Name;
    std::optional<std::string> Display;  // none: DISPLAY unset
    // Appended to the name of a running server of the test's own.
    bool OnARunningServer = false;
};

void PrintTo(const MissingDisplay& display, std::ostream* out) {
    *out << display.Name;
}

// One line of printable UTF-8 (the program's words are German): no control
// character, C1 ones included, and no broken sequence reaches the terminal.
bool IsOnePrintableLine(const std::string& text) {
    if (!IsOneLine(text)) {
        return false;
    }
    for (std::size_t at = 0; at + 1 < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3
                                   : (lead & 0xF8) == 0xF0 ? 4 : 0;
        if (length == 0 || at + length >= text.size()) {
            return false;
        }
        std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[at + i]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (next & 0x3F);
        }
        if (code < 0x20 || (code >= 0x7F && code < 0xA0)) {
            return false;
        }
        at += length;
    }
    return true;
}

// Waits for a program that cannot start: it ends with status 1 and says why
// in one printable line, which is returned.
std::string EndedWithOneLine(ChildProcess& program, std::chrono::seconds timeout) {
    const auto status = program.WaitFor(timeout);
    if (!status) {
        ADD_FAILURE() << "still running after " << timeout.count() << " s";
        return "";
    }
    EXPECT_TRUE(ExitedWith(1, *status));
    const std::string error = program.StandardError();
    EXPECT_TRUE(IsOnePrintableLine(error)) << "stderr:\n" << error;
    return error;
}

class NoDisplay : public ::testing::TestWithParam<MissingDisplay> {};

TEST_P(NoDisplay, SaysSoInOneLineNamingTheDisplayAndExitsWithOne) {
    std::unique_ptr<XvfbServer> server;
    std::optional<std::string> display = GetParam().Display;
    if (GetParam().OnARunningServer) {
        server = std::make_unique<XvfbServer>(ScreenSize{320, 240});
        display = server->DisplayName() + *display;
    }
    ChildOptions options;
    if (display) {
        options.Set = {"DISPLAY=" + *display};
    } else {
        options.Unset = {"DISPLAY"};
    }
    ChildProcess program(ProgramCommand(), options);
    const std::string error = EndedWithOneLine(program, 10s);
    EXPECT_LT(error.size(), 400u);
    if (display) {
        // Long names are cut, and control characters shown escaped.
        std::string shown = display->substr(0, 60);
        shown = shown.substr(0, shown.find_first_of("\n\x1b"));
        EXPECT_NE(error.find(shown), std::string::npos) << "stderr:\n" << error;
    }
}

INSTANTIATE_TEST_SUITE_P(
    UnsetUnusedOrMalformed, NoDisplay,
    ::testing::Values(MissingDisplay{"Unset", std::nullopt}, MissingDisplay{"Unused", UnusedDisplay},
                      MissingDisplay{"ScreenMinusOne", ".-1", true}, MissingDisplay{"ScreenMinusTwo", ".-2", true},
                      MissingDisplay{"ScreenIntMin", ".-2147483648", true},
                      MissingDisplay{"ScreenUintMax", ".4294967295", true},
                      MissingDisplay{"ScreenNotThere", ".1", true}, MissingDisplay{"OnlyAScreen", ".-2"},
                      MissingDisplay{"WithANewline", std::string(UnusedDisplay) + "\nsecond line"},
                      MissingDisplay{"WithAnEscapeSequence", std::string(UnusedDisplay) + "\x1b[2J\x1b[31m"},
                      MissingDisplay{"HundredKilobytes", std::string(100 * 1024, 'x')}),
    [](const ::testing::TestParamInfo<MissingDisplay>& info) { return std::string(info.param.Name); });

TEST(Faults, ARefusedAuthorizationIsSaidSoInOneLine) {
    // A server that admits no one without a cookie, and a program that has none.
    XvfbServer server(ScreenSize{320, 240});
    ChildOptions onServer;
    onServer.Set = {"DISPLAY=" + server.DisplayName()};
    RunCommand({"xhost", "-"}, onServer);
    RunCommand({"xhost", "-local:"}, onServer);
    onServer.Set.push_back("XAUTHORITY=/nonexistent");
    ChildProcess program(ProgramCommand(), onServer);
    const std::string error = EndedWithOneLine(program, 10s);
    EXPECT_NE(error.find("verweigert die Anmeldung"), std::string::npos) << "stderr:\n" << error;
    EXPECT_NE(error.find(server.DisplayName()), std::string::npos) << "stderr:\n" << error;
}

namespace {

// A TCP peer where an X server should be that accepts the connection and then
// answers nothing, or only the first eight bytes of a set-up reply: its
// length, and never the rest.
class SilentServer {
public:
    explicit SilentServer(bool sendsALength) : sendsALength_(sendsALength) {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            listen(listener_, 4) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            throw std::runtime_error("cannot listen on the loopback");
        }
        // X's display N listens on TCP port 6000 + N.
        displayName_ = "127.0.0.1:" + std::to_string(ntohs(address.sin_port) - 6000);
        answering_ = std::thread([this] { Answer(); });
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    ~SilentServer() {
        shutdown(listener_, SHUT_RDWR);
        answering_.join();
        close(listener_);
        if (peer_ >= 0) {
            close(peer_);
        }
    }

    const std::string& DisplayName() const { return displayName_; }

private:
    void Answer() {
        peer_ = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer_ < 0 || !sendsALength_) {
            return;
        }
        std::array<std::uint8_t, 12> request{};
        if (recv(peer_, request.data(), request.size(), MSG_WAITALL) != static_cast<ssize_t>(request.size())) {
            return;
        }
        // Success, protocol 11.0, and 200 words of set-up data to follow.
        const std::array<std::uint8_t, 8> header{1, 0, 11, 0, 0, 0, 200, 0};
        send(peer_, header.data(), header.size(), MSG_NOSIGNAL);
    }

    bool sendsALength_;
    int listener_ = -1;
    int peer_ = -1;
    std::string displayName_;
    std::thread answering_;
};

}  // namespace

TEST(Faults, AServerThatNeverAnswersTheSetUpEndsTheWaitWithOneLineAndStatusOne) {
    // Both wait out the program's bound at the same time.
    SilentServer silent(false);
    SilentServer lengthOnly(true);
    std::vector<std::pair<std::string, std::unique_ptr<ChildProcess>>> programs;
    for (const SilentServer* server : {&silent, &lengthOnly}) {
        ChildOptions options;
        options.Set = {"DISPLAY=" + server->DisplayName()};
        programs.emplace_back(server->DisplayName(), std::make_unique<ChildProcess>(ProgramCommand(), options));
    }
    for (auto& [display, program] : programs) {
        const std::string error = EndedWithOneLine(*program, 30s);
        EXPECT_NE(error.find(display), std::string::npos) << "stderr:\n" << error;
    }
}

namespace {

// The process the program runs as when a tool (strace) starts it as its child.
pid_t OnlyChild(pid_t parent) {
    pid_t child = 0;
    const bool started = Eventually(
        [&] {
            std::ifstream children("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) +
                                   "/children");
            return bool(children >> child);
        },
        3s);
    if (!started) {
        throw std::runtime_error("the tool started no program");
    }
    return child;
}

// The arrows, Tab and the other keys that toolkits use to move the focus or
// close a window, pressed on the window under the pointer.
void TapEveryNavigationKey(const XConnection& x) {
    for (const KeySym key : {XK_Tab, XK_ISO_Left_Tab, XK_Left, XK_Right, XK_Up, XK_Down, XK_Home, XK_End,
                             XK_Prior, XK_Next, XK_F1, XK_F10, XK_Menu, XK_a}) {
        TapKey(x, key);
    }
    x.Sync();
}

Point BoxCentre(const Rect& box) {
    return {(box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2};
}

// The lines of an strace log where a file is created, opened for writing,
// truncated, removed, renamed or has its mode or owner changed.
std::vector<std::string> FileChanges(const std::string& logPath) {
    static const std::regex change(
        R"((open|openat|openat2)\(.*(O_WRONLY|O_RDWR|O_CREAT|O_TRUNC)|)"
        R"(\b(creat|mkdir|mkdirat|rmdir|chmod|fchmod|fchmodat|chown|fchown|fchownat|lchown|rename|renameat|)"
        R"(renameat2|unlink|unlinkat|truncate|ftruncate|link|linkat|symlink|symlinkat|utimensat|mknod|mknodat)\()");
    std::vector<std::string> changes;
    std::ifstream log(logPath);
    for (std::string line; std::getline(log, line);) {
        if (std::regex_search(line, change)) {
            changes.push_back(line);
        }
    }
    return changes;
}

}  // namespace

TEST(Faults, AWholeSessionCreatesOpensForWritingTruncatesAndRemodesNoFile) {
    char folder[] = "/tmp/streicher-strace-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string log = std::string(folder) + "/calls";
    SessionOptions options;
    // A home that is not there: nothing may be made there either.
    options.Program = {"env", "HOME=/nonexistent/home", "strace", "-f", "-qq", "-o", log,
                       "-e", "trace=%file,%desc,fchmod,fchown,ftruncate"};
    for (const auto& word : NativeProgramCommand()) {
        options.Program.push_back(word);
    }
    StreicherSession session(options);
    const pid_t program = OnlyChild(session.Program().Pid());

    session.LaunchMovingDisc();
    session.PressClient();
    ASSERT_TRUE(session.WaitForScreen(session.BeforeLaunch()));
    MovePointer(session.X(), session.ClientPoint(10, 10));
    TapEveryNavigationKey(session.X());
    session.TapKey(XK_space);
    session.WaitForChange(session.BeforeLaunch());
    session.PressClient();
    ASSERT_TRUE(session.WaitForScreen(session.BeforeLaunch()));

    // An error box, and the keys on it; Escape closes it.
    rlimit original{};
    ASSERT_EQ(prlimit(program, RLIMIT_NOFILE, nullptr, &original), 0);
    SetOpenFileLimit(program, LowestFreeDescriptor(program));
    session.ClickSauron();
    const auto boxes = WaitForBoxes(session);
    ASSERT_EQ(boxes.size(), 1u) << "no error box; stderr:\n" << session.Program().StandardError();
    SetOpenFileLimit(program, original.rlim_cur);
    MovePointer(session.X(), BoxCentre(ClientRect(session.X(), boxes.front().first)));
    TapEveryNavigationKey(session.X());
    TapKey(session.X(), XK_Escape);
    ASSERT_TRUE(WaitUntilGone(session, boxes.front().first)) << "Escape did not close the error box";

    const ExitStatus status = session.Close();
    EXPECT_TRUE(ExitedWith(0, status));
    const auto changes = FileChanges(log);
    EXPECT_TRUE(changes.empty()) << changes.size() << " file changes, the first: " << (changes.empty() ? "" : changes.front());
    std::filesystem::remove_all(folder);
}

TEST(Faults, RunsAsUsualWhereNoFileMayBeWritten) {
    SessionOptions options;
    options.Program = {"prlimit", "--fsize=0"};
    for (const auto& word : NativeProgramCommand()) {
        options.Program.push_back(word);
    }
    StreicherSession session(options);
    session.LaunchMovingDisc();
    MovePointer(session.X(), session.ClientPoint(10, 10));
    TapEveryNavigationKey(session.X());
    session.PressClient();
    EXPECT_TRUE(session.WaitForScreen(session.BeforeLaunch())) << "the stop did not erase the disc";
    const ExitStatus status = session.Close();
    EXPECT_TRUE(ExitedWith(0, status));
    EXPECT_EQ(session.Program().StandardError(), "");
}

TEST(Faults, AnXErrorOfNoRequestsOwnShowsTheBoxAndTheProgramCarriesOn) {
    StreicherSession session;
    const RequestLog log(session.Server().DisplayName(), {X_CreateGC});
    session.LaunchMovingDisc();
    const XID screenGc = LastGcOnRoot(log, session.MainWindow(), session.X().Root());
    ASSERT_NE(screenGc, 0u) << "the launch drew with no GC on the root";
    session.PressClient();
    ASSERT_TRUE(session.WaitForScreen(session.BeforeLaunch()));

    // Another client frees the screen's GC; the next drawing with it fails,
    // an error no request waits for. The press is the only drawing, so the
    // failure is told without waiting for another.
    FreeForeignGc(session.X(), screenGc);
    session.PressClient();
    const auto boxes = WaitForBoxes(session);
    ASSERT_EQ(boxes.size(), 1u) << "no error box; stderr:\n" << session.Program().StandardError();
    EXPECT_EQ(boxes.front().second, "streicher");

    SendDeleteWindow(session.X(), boxes.front().first);
    EXPECT_TRUE(WaitUntilGone(session, boxes.front().first)) << "the error box did not close";
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(session.Program().Running()) << session.Program().StandardError();
    EXPECT_TRUE(WindowIsViewable(session.X(), session.MainWindow()));
    EXPECT_EQ(session.Program().StandardError(), "");
}
