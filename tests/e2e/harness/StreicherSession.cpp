/*
 * Brings up a private X server, dresses its screen step by step and starts a program on it, then
 * lets tests click, photograph and wait. The constructor does the whole start in a fixed order:
 * each step needs the server and connection made before it, and the program comes after the
 * monitors, window manager and compositor, so it finds them in place. The waits that follow
 * compare shots within tolerance_, which changes with the compositor. Positions are worked out
 * from the window's client rectangle at the time of the call, so they stay right after a move.
 */
#include "harness/StreicherSession.h"

#include <X11/keysym.h>

#include <algorithm>
#include <exception>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

#include "harness/Eventually.h"
#include "harness/Input.h"
#include "harness/Monitors.h"
#include "harness/ProgramUnderTest.h"
#include "harness/RootPattern.h"
#include "harness/ShotWaits.h"
#include "harness/Windows.h"
#include "harness/WinePrefix.h"
#include "harness/XephyrServer.h"

namespace e2e {
namespace {

// Red 0, green 0x80, blue 0. WaitPainted compares whole pixels with it, without any tolerance.
constexpr std::uint32_t Green = 0x008000;

// Splits at any run of whitespace, so doubled blanks make no empty words and an empty text gives
// an empty list.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream stream(text);
    for (std::string word; stream >> word;) {
        words.push_back(word);
    }
    return words;
}

// Openbox announces itself before it handles map requests, and one that comes
// in between is lost: it is ready once it has framed a window of the test's own.
void WaitForWindowManager(const XConnection& x, ChildProcess& manager) {
    // Each of the two waits below has this long for itself, so a slow start may take about twenty
    // seconds in all.
    constexpr auto Timeout = std::chrono::seconds(10);
    // The wait also ends as soon as the manager exits, rather than sitting out the timeout; the
    // second look at Running then turns that end into the error, with what the manager wrote.
    const auto wait = [&](const auto& condition) {
        if (!Eventually([&] { return !manager.Running() || condition(); }, Timeout) || !manager.Running()) {
            throw std::runtime_error("openbox did not take over the screen:\n" + manager.StandardError());
        }
    };
    wait([&] { return LongProperty(x, x.Root(), "_NET_SUPPORTING_WM_CHECK").has_value(); });
    const Window probe = XCreateSimpleWindow(x.Get(), x.Root(), 0, 0, 10, 10, 0, 0, 0);
    const auto framed = [&] {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        XQueryTree(x.Get(), probe, &root, &parent, &children, &count);
        if (children != nullptr) {
            XFree(children);
        }
        // A manager that frames a window gives it a new parent, so the parent is no longer the
        // root. Being viewable as well means that the frame around it is mapped too.
        return parent != x.Root() && WindowIsViewable(x, probe);
    };
    // A map request that came too early is lost: the probe is mapped afresh
    // every twenty asks.
    int asks = 0;
    wait([&] {
        if (framed()) {
            return true;
        }
        // asks starts at 0, so the probe is first mapped on the first ask, then again on those
        // numbered 20, 40 and so on. Mapping a window that is already mapped does nothing, hence
        // the unmapping before it.
        if (asks++ % 20 == 0) {
            XUnmapWindow(x.Get(), probe);
            XMapWindow(x.Get(), probe);
            x.Sync();
        }
        return false;
    });
    XDestroyWindow(x.Get(), probe);
    x.Sync();
}

}  // namespace

StreicherSession::StreicherSession(SessionOptions options) : settle_(options.Settle) {
    if (options.ResizableRoot) {
        server_ = std::make_unique<XephyrServer>(options.Screen);
    } else {
        server_ = std::make_unique<XvfbServer>(options.Screen, 24, options.ServerArguments);
    }
    x_ = std::make_unique<XConnection>(server_->DisplayName());
    if (options.Wallpaper) {
        PaintWallpaper(server_->DisplayName());
    } else {
        PatternRoot(*x_);
    }
    ChildOptions onServer;
    onServer.Set = {"DISPLAY=" + server_->DisplayName()};
    // Xlib gives a client the resources as they were when it connected, so they have to be merged
    // before the program starts.
    if (!options.Resources.empty()) {
        std::string lines;
        for (const auto& line : options.Resources) {
            lines += line + "\n";
        }
        RunCommand({"xrdb", "-merge"}, onServer, lines);
    }
    for (const auto& monitor : options.Monitors) {
        std::vector<std::string> command = {"xrandr", "--setmonitor"};
        // "*Right 800/200x800/200+800+0 none" becomes three arguments after --setmonitor, as a
        // shell would have passed them.
        for (const auto& word : Words(monitor)) {
            command.push_back(word);
        }
        RunCommand(command, onServer);
    }
    // Read only now, since the monitors set above may have changed which one is primary.
    primary_ = PrimaryMonitor(*x_);
    if (options.WindowManager) {
        windowManager_ = std::make_unique<ChildProcess>(std::vector<std::string>{"openbox", "--sm-disable"}, onServer);
        WaitForWindowManager(*x_, *windowManager_);
    }
    if (options.Compositor != CompositorKind::NoCompositor) {
        StartCompositor(options.Compositor);
    }
    if (options.Repainting) {
        // Taken before the repainting window exists: its arrival is recognised by a difference
        // from this shot.
        const Image without = e2e::Grab(*x_, *options.Repainting);
        repainter_ = std::make_unique<Repainter>(server_->DisplayName(), *options.Repainting);
        // A compositor shows the window a little after it is painted; a GL
        // one on a busy machine's software renderer (compiz) takes seconds.
        if (!Eventually([&] { return !Near(e2e::Grab(*x_, *options.Repainting), without, tolerance_); },
                        std::chrono::seconds(15))) {
            throw std::runtime_error("the repainting window did not appear on the screen");
        }
        WaitStill();
    }
    // The window manager, compositor and repainting window are already running here, so what they
    // draw belongs to this picture; only the program is absent.
    if (options.WholeScreenShots) {
        patternOnly_ = GrabScreen(*x_);
    }

    // An empty command stands for the program under test. Only then does its own start timeout
    // count, the longer of the two winning: 10 s in the options and 60 s of its own give 60 s.
    const bool underTest = options.Program.empty();
    stopsWine_ = underTest && TheProgramUnderTest().UnderWine;
    const auto startTimeout =
        underTest ? std::max(options.StartTimeout, TheProgramUnderTest().StartTimeout) : options.StartTimeout;
    ChildOptions onProgramsServer = onServer;
    // The link has to exist before the program, whose DISPLAY names it. The session's own
    // connection x_ goes straight to the server, so the test's requests and shots are not held up
    // by the link's delay.
    if (options.ThroughSlowLink) {
        link_ = std::make_unique<SlowLink>(server_->DisplayName());
        onProgramsServer.Set = {"DISPLAY=" + link_->DisplayName()};
    }
    program_ = std::make_unique<ChildProcess>(underTest ? ProgramCommand() : options.Program, onProgramsServer);
    try {
        window_ = WaitForWindow(*x_, "Streicher", startTimeout);
        std::string unsettled;
        // WaitPainted throws after five seconds. Turning that into false lets it be tried again
        // until startTimeout is over, about two rounds for 10 s, and the last reason is kept for
        // the error.
        const auto painted = [&] {
            try {
                WaitPainted();
                return true;
            } catch (const std::runtime_error& error) {
                unsettled = error.what();
                return false;
            }
        };
        if (!Eventually(painted, startTimeout, std::chrono::milliseconds(0))) {
            throw std::runtime_error(unsettled);
        }
    } catch (const std::runtime_error& error) {
        // program_ is destroyed when the constructor throws, so what it wrote has to go into the
        // message now.
        throw std::runtime_error(std::string(error.what()) + "\nprogram stderr:\n" + program_->StandardError());
    }
    if (options.WholeScreenShots) {
        WaitStill();
        beforeLaunch_ = GrabScreen(*x_);
    }
}

// The program ends before the link it talks through, and the Wine server is stopped only after the
// program. The other members then go in reverse order of declaration: repainting window,
// compositor, window manager, connection, and the server last, once its clients are gone.
StreicherSession::~StreicherSession() {
    program_.reset();
    link_.reset();
    if (stopsWine_) {
        try {
            StopWineServer(TheProgramUnderTest().WinePrefix);
        } catch (const std::exception& error) {
            // An exception must not leave a destructor, so a Wine server that will not stop is
            // recorded as a test failure instead.
            ADD_FAILURE() << error.what();
        }
    }
}

Rect StreicherSession::Client() const {
    return ClientRect(*x_, window_);
}

// WatchDisc compares with beforeLaunch_, so a lasting change of the screen has to be taken in here
// first, or it would count as part of the disc.
void StreicherSession::Rebase() {
    primary_ = PrimaryMonitor(*x_);
    beforeLaunch_ = GrabScreen(*x_);
}

void StreicherSession::StartCompositor(CompositorKind kind) {
    compositor_ = std::make_unique<Compositor>(*x_, server_->DisplayName(), kind);
    // Set before WaitStill, which already compares with it. The e2e:: is needed because the plain
    // name would find the member Tolerance.
    tolerance_ = e2e::Tolerance(kind);
    WaitStill();
}

// Needs a compositor to be running. Once compositor_ is empty, Shot reads the screen directly, and
// with the tolerance back at 0 WaitStill asks for exactly equal shots.
void StreicherSession::StopCompositor() {
    compositor_->Stop();
    compositor_.reset();
    tolerance_ = 0;
    WaitStill();
}

// Each shot is compared with the one just before it, not with the first, so the screen may change
// at the beginning and still pass. The sleep inside still sets the least time between two shots;
// after five seconds without an equal pair this throws.
void StreicherSession::WaitStill() const {
    Image previous = Shot();
    const auto still = [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        Image now = Shot();
        const bool same = Near(now, previous, tolerance_);
        previous = std::move(now);
        return same;
    };
    if (!Eventually(still, std::chrono::seconds(5), std::chrono::milliseconds(0))) {
        throw std::runtime_error("the screen did not settle");
    }
}

Point StreicherSession::ClientPoint(int x, int y) const {
    return InClient(Client(), {x, y});
}

Point StreicherSession::SauronCentre() const {
    return InClient(Client(), SauronCentreInDesign);
}

// Both corners are mapped on their own, so the rectangle agrees with SauronCentre and ClientPoint,
// which map their points the same way.
Rect StreicherSession::Sauron() const {
    const Point topLeft = InClient(Client(), {SauronInDesign.Left, SauronInDesign.Top});
    const Point bottomRight = InClient(Client(), {SauronInDesign.Right, SauronInDesign.Bottom});
    return {topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y};
}

void StreicherSession::ClickSauron(unsigned button) {
    ClickAt(*x_, SauronCentre(), button);
}

void StreicherSession::PressClient(unsigned button) {
    PressAt(InClient(Client(), BesideSauronInDesign), button);
}

void StreicherSession::PressAt(Point at, unsigned button) {
    ClickAt(*x_, at, button);
}

void StreicherSession::TapKey(KeySym key) {
    MovePointer(*x_, InClient(Client(), BesideSauronInDesign));
    e2e::TapKey(*x_, key);
}

void StreicherSession::MoveWindowTo(Point topLeft) {
    MoveWindow(*x_, window_, topLeft);
    WaitPainted();
}

// Passes once the window has looked painted and unchanged for settle_. Any unpainted or different
// shot starts the time again: with 45 ms to settle and a change seen at 30 ms, the earliest pass
// is at 75 ms. Throws after five seconds.
void StreicherSession::WaitPainted() {
    // The server fills a new window with its green background at once; the
    // button comes with the program's first drawing, which may come late. A
    // window manager may still be placing the window meanwhile: each shot is
    // judged where the window was as it was taken, and a move is a change.
    const auto shot = [&] {
        const Rect client = Client();
        return std::pair{client, e2e::Grab(*x_, client)};
    };
    auto previous = shot();
    auto stableSince = std::chrono::steady_clock::now();
    const auto settled = [&] {
        auto now = shot();
        const auto& [client, image] = now;
        // Green at both points is the bare background without a button, so the corner has to be
        // green and the button's centre must not be.
        const Point corner = InClient(client, {3, 3});
        const Point button = InClient(client, SauronCentreInDesign);
        // Grab keeps to the screen: a point off it is not judged.
        const bool painted = (!image.Area.Contains(corner) || image.At(corner) == Green) &&
                             (!image.Area.Contains(button) || image.At(button) != Green);
        if (!painted || now != previous) {
            stableSince = std::chrono::steady_clock::now();
        }
        // client and image refer into now, so it may be moved from only after their last use.
        previous = std::move(now);
        return std::chrono::steady_clock::now() - stableSince >= settle_;
    };
    if (!Eventually(settled, std::chrono::seconds(5), std::chrono::milliseconds(15))) {
        throw std::runtime_error("the window did not settle with its green client and its button");
    }
}

Image StreicherSession::Shot() const {
    if (!compositor_) {
        return GrabScreen(*x_);
    }
    return FinishedFrame([this] { return GrabScreen(*x_); });
}

Image StreicherSession::StillShot() const {
    WaitStill();
    return Shot();
}

Repainter& StreicherSession::Beneath() const {
    if (!repainter_) {
        throw std::logic_error("the session has no repainting window beneath the disc");
    }
    return *repainter_;
}

bool StreicherSession::PressedBeneath() {
    return Beneath().Pressed();
}

void StreicherSession::ChangeBeneath() {
    Beneath().Change();
}

Image StreicherSession::WaitForChange(const Image& reference, std::chrono::milliseconds timeout) const {
    return WaitForInversions([this] { return Shot(); }, reference, timeout, tolerance_);
}

bool StreicherSession::WaitForScreen(const Image& expected, std::chrono::milliseconds timeout) const {
    return WaitForShot([this] { return Shot(); }, expected, timeout, tolerance_);
}

// A box is added only when it differs from the last one, so a disc that comes back to an earlier
// place is listed again: A, A, B, A gives A, B, A. The first shot that is not one disc within the
// bounds fails the test and ends the watch with the boxes found so far.
std::vector<Rect> StreicherSession::WatchDisc(std::chrono::milliseconds duration, const Rect& within) const {
    std::vector<Rect> boxes;
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
        const DiscView view = Compare(beforeLaunch_, Shot());
        if (view.Blank()) {
            // Shot between a tick's erase and its draw.
            continue;
        }
        const auto oneDisc = IsOneDisc(view, within);
        if (!oneDisc) {
            ADD_FAILURE() << "while the disc runs: " << oneDisc.message();
            return boxes;
        }
        if (boxes.empty() || boxes.back() != view.Box) {
            boxes.push_back(view.Box);
        }
    }
    return boxes;
}

Image StreicherSession::LaunchMovingDisc() {
    return LaunchMovingDiscIn(*this);
}

// The program is asked to end by itself, so the status returned is its own. A program still
// running at the timeout makes this throw.
ExitStatus StreicherSession::Close(std::chrono::milliseconds timeout) {
    SendDeleteWindow(*x_, window_);
    const auto status = program_->WaitFor(timeout);
    if (!status) {
        throw std::runtime_error("the program did not end after WM_DELETE_WINDOW");
    }
    return *status;
}

// Methods that go through x_, such as Client, Shot and the clicks, must not be called after this.
void StreicherSession::DropConnection() {
    x_.reset();
}

}  // namespace e2e
