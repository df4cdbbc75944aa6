/*
 * Builds a chain in which each part is a client of the one before: the tests' own compositor
 * showing a computed picture, a rootless Xwayland on it, and on both the program, with an X
 * connection for the session itself. Shots come from the compositor in its output's pixels, while
 * window and monitor geometry comes over X in Xwayland's, so Client is scaled before it is used
 * with shots. Clicks are events sent straight to the program's window. The chain is taken down
 * from the program backwards.
 */
#include "harness/TestCompositorSession.h"

#include <stdexcept>
#include <thread>

#include "harness/Input.h"
#include "harness/Monitors.h"
#include "harness/ProgramUnderTest.h"
#include "harness/ShotWaits.h"
#include "harness/Windows.h"
#include "harness/XServerStart.h"

namespace e2e {
namespace {

constexpr auto StartTimeout = std::chrono::seconds(20);

}  // namespace

// Computed from the position alone, so the picture is the same in each run. (0, 0) gives 0x0040C0;
// (8, 0) gives red 56, green 104 and the other blue, 0x386830, since blue changes with every
// 8-pixel square.
std::uint32_t PatternPixel(int x, int y) {
    const auto red = static_cast<std::uint32_t>((x * 7 + y * 3) & 0xFF);
    const auto green = static_cast<std::uint32_t>((x * 5 + y * 11 + 64) & 0xFF);
    const auto blue = static_cast<std::uint32_t>(((x / 8 + y / 8) & 1) != 0 ? 0x30 : 0xC0);
    return red << 16 | green << 8 | blue;
}

Rect Scaled(const Rect& rect, int scale) {
    return {rect.Left * scale, rect.Top * scale, rect.Right * scale, rect.Bottom * scale};
}

TestCompositorSession::TestCompositorSession(TestCompositorOptions options)
    : compositor_(std::make_unique<TestCompositor>(options)) {
    compositor_->Paint(PatternPixel);
    ChildOptions onCompositor;
    onCompositor.Set = compositor_->ClientEnvironment();
    // An inherited DISPLAY would name some other X server than the one started here.
    onCompositor.Unset = {"DISPLAY"};
    // With -noreset the server does not start afresh when its last client leaves, and -ac lets
    // clients in without an access check.
    StartedXServer xwayland =
        StartXServer({"Xwayland", "-rootless", "-ac", "-noreset", "-nolisten", "tcp"}, onCompositor, "Xwayland");
    xwayland_ = std::move(xwayland.Process);
    x_ = std::make_unique<XConnection>(xwayland.DisplayName);
    primary_ = PrimaryMonitor(*x_);

    ChildOptions onDesktop;
    onDesktop.Set = compositor_->ClientEnvironment();
    // The program gets both ways in: DISPLAY for its X window, and the compositor's own
    // environment for what it shows there directly.
    onDesktop.Set.push_back("DISPLAY=" + xwayland.DisplayName);
    program_ = std::make_unique<ChildProcess>(NativeProgramCommand(), onDesktop);
    try {
        window_ = WaitForWindow(*x_, "Streicher", StartTimeout);
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(std::string(error.what()) + "\nprogram stderr:\n" + program_->StandardError() +
                                 "\nXwayland:\n" + xwayland_->StandardError());
    }
    // The program is already running, but its X window is not part of the compositor's shots, so
    // this is still the picture alone.
    beforeLaunch_ = Shot();
}

// Clients go before what they are connected to. compositor_ is the first member, so it is
// destroyed last, after this body.
TestCompositorSession::~TestCompositorSession() {
    program_.reset();
    x_.reset();
    xwayland_.reset();
}

Rect TestCompositorSession::Client() const {
    return Scaled(ClientRect(*x_, window_), compositor_->Scale());
}

Image TestCompositorSession::StillShot() const {
    return StillShotOf([this] { return Shot(); }, std::chrono::milliseconds(0), StartTimeout);
}

// Switches between two pictures, so each call changes the screen: the first paints the plain
// colour, the second brings the pattern back.
void TestCompositorSession::ChangeBeneath() {
    plainBackground_ = !plainBackground_;
    if (plainBackground_) {
        compositor_->Paint([](int, int) { return 0x3366AAu; });
    } else {
        compositor_->Paint(PatternPixel);
    }
}

Point TestCompositorSession::ClientPoint(Point design) const {
    // In the window's own coordinates, as the events sent to it are.
    return InClient({0, 0, ClientRect(*x_, window_).Width(), 0}, design);
}

void TestCompositorSession::ClickSauron() {
    SendClick(*x_, window_, ClientPoint(SauronCentreInDesign));
}

void TestCompositorSession::PressClient() {
    SendClick(*x_, window_, ClientPoint(BesideSauronInDesign));
}

void TestCompositorSession::PressAt(Point) {
    throw std::logic_error("the tests' own compositor has no seat: no press reaches a surface there");
}

bool TestCompositorSession::PressedBeneath() {
    throw std::logic_error("the tests' own compositor has no seat: no press reaches what lies beneath");
}

Image TestCompositorSession::WaitForChange(const Image& reference, std::chrono::milliseconds timeout) const {
    return WaitForInversions([this] { return Shot(); }, reference, timeout);
}

bool TestCompositorSession::WaitForScreen(const Image& expected, std::chrono::milliseconds timeout) const {
    return WaitForShot([this] { return Shot(); }, expected, timeout);
}

// No shot is passed over: a blank one goes to IsOneDisc like the others. A box is listed again
// when the disc returns to it after being elsewhere.
std::vector<Rect> TestCompositorSession::WatchDisc(std::chrono::milliseconds duration, const Rect& within, int* shots) {
    std::vector<Rect> boxes;
    int taken = 0;
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
        const DiscView view = CompareForDisc(beforeLaunch_, Shot());
        ++taken;
        const auto oneDisc = IsOneDisc(view, within);
        if (!oneDisc) {
            ADD_FAILURE() << "shot " << taken << " while the disc runs: " << oneDisc.message();
            break;
        }
        if (boxes.empty() || boxes.back() != view.Box) {
            boxes.push_back(view.Box);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The count includes a shot that failed the check, and is handed out after a failure too.
    if (shots != nullptr) {
        *shots = taken;
    }
    return boxes;
}

Image TestCompositorSession::LaunchMovingDisc() {
    return LaunchMovingDiscIn(*this);
}

}  // namespace e2e
