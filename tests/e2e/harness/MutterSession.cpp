/*
 * Brings up a headless Mutter, connects to its Xwayland, lays the test's windows down and starts
 * the program over them, each step waited for before the next relies on it. Two reference pictures
 * are taken on the way: one before the program starts, one with its window shown whole. The
 * watching methods then compare fresh shots of the screen cast with such pictures, while the
 * pressing methods send input through the X connection. Presses meant for the window beneath first
 * raise it above the program's and wait until the server agrees.
 */
#include "harness/MutterSession.h"

#include <stdlib.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "harness/Eventually.h"
#include "harness/GroupDeadline.h"
#include "harness/Input.h"
#include "harness/Monitors.h"
#include "harness/ProgramUnderTest.h"
#include "harness/ShotWaits.h"
#include "harness/Windows.h"

namespace e2e {
namespace {

constexpr std::uint32_t ClientGreen = 0x008000;
constexpr auto StartTimeout = std::chrono::seconds(20);

template <typename Condition>
void WaitUntil(Condition&& condition, const char* what) {
    EventuallyOrThrow(std::forward<Condition>(condition), StartTimeout, what);
}

// The child of the root that holds window: its frame, where Mutter framed it.
Window TopLevel(Display* display, Window window) {
    // Climbs one parent at a time until the parent is the root. An unframed window is its own
    // answer in the first round; a failed query gives None.
    for (;;) {
        Window root = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) {
            return None;
        }
        // Only the parent is wanted here, but Xlib allocates the list of children all the same and
        // leaves it to the caller to free.
        if (children != nullptr) {
            XFree(children);
        }
        if (parent == root) {
            return window;
        }
        window = parent;
    }
}

// Whether the server stacks above over below, as the pointer's presses find them.
bool StackedAbove(Display* display, Window above, Window below) {
    // Stacking order exists among siblings only, so the two windows are compared through their
    // ancestors directly under the root.
    const Window top = TopLevel(display, above);
    const Window bottom = TopLevel(display, below);
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (top == None || bottom == None || XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children,
                                                    &count) == 0) {
        return false;
    }
    // Bottom to top: whichever comes last lies above.
    bool bottomSeen = false;
    // Children {bottom, other, top} set bottomSeen at index 0 and aboveIt at index 2; with {top,
    // bottom} the top one passes before bottomSeen is set, and the answer stays false.
    bool aboveIt = false;
    for (unsigned i = 0; i < count; ++i) {
        bottomSeen = bottomSeen || children[i] == bottom;
        aboveIt = aboveIt || (bottomSeen && children[i] == top);
    }
    if (children != nullptr) {
        XFree(children);
    }
    return aboveIt;
}

}  // namespace

MutterSession::MutterSession(MutterSessionOptions options) {
    // Made outside the try block because the handler below reads Mutter's log through mutter_,
    // which must exist by then.
    mutter_ = std::make_unique<HeadlessMutter>(options.Output, options.PipeWire, options.Desktop);
    try {
        // The test's own X connection needs the cookie too.
        setenv("XAUTHORITY", mutter_->XAuthority().c_str(), 1);
        {
            // Mutter's Xwayland takes connections before it answers them, and
            // answers none where Mutter failed to set up its X11 display.
            GroupDeadline deadline(mutter_->MutterPid(), StartTimeout);
            try {
                x_ = std::make_unique<XConnection>(mutter_->XDisplayName());
            } catch (const std::runtime_error&) {
                // Tells a connection that ended with the deadline from one that failed for another
                // reason, whose own exception is passed on unchanged.
                if (deadline.Passed()) {
                    throw std::runtime_error("Mutter's X server did not answer");
                }
                throw;
            }
        }
        // Read before any window is made, since the X window beneath takes half of it each way: on
        // a 640x480 monitor it is 320x240.
        primary_ = PrimaryMonitor(*x_);
        if (options.PipeWire) {
            // Stays null without PipeWire; the steps below test it to decide whether pictures are
            // taken or the program's window is read through X instead.
            tap_ = std::make_unique<ScreenCastTap>(*mutter_);
        }
        ChildOptions inSession;
        inSession.Set = mutter_->ClientEnvironment();
        if (options.WaylandWindow) {
            patternWindow_ =
                std::make_unique<ChildProcess>(std::vector<std::string>{STREICHER_E2E_PATTERN_WINDOW}, inSession);
            // The window's process reports itself on its standard error, so the wait searches what
            // has been collected there so far.
            WaitUntil([&] { return patternWindow_->StandardError().find("shown") != std::string::npos; },
                      "the Wayland window did not show");
        }

        beneath_ = std::make_unique<PatternedWindow>(*x_, Rect{0, 0, primary_.Width() / 2, primary_.Height() / 2});
        XMapWindow(x_->Get(), beneath_->Id());
        x_->Sync();
        WaitUntil([&] { return WindowIsViewable(*x_, beneath_->Id()); }, "Mutter did not map the X window");
        // Asked for at the screen's top: Mutter puts its frame below its top bar.
        topmostClient_ = ClientRect(*x_, beneath_->Id()).Top;
        ActivateBeneath();

        // Has to come before the program starts, as this picture is to hold the two windows
        // beneath without the program's own.
        if (tap_) {
            beforeProgram_ = StillShot();
        }
        ChildOptions forProgram = inSession;
        if (!options.ProgramBus.empty()) {
            // The session's assignment is removed before the other is added, so that the program's
            // environment does not name two buses. This works on a copy; inSession keeps its own.
            std::erase_if(forProgram.Set, [](const std::string& assignment) {
                return assignment.starts_with("DBUS_SESSION_BUS_ADDRESS=");
            });
            forProgram.Set.push_back("DBUS_SESSION_BUS_ADDRESS=" + options.ProgramBus);
        }
        program_ = std::make_unique<ChildProcess>(NativeProgramCommand(), forProgram);
        window_ = WaitForWindow(*x_, "Streicher", StartTimeout);
        // Without frames to judge by, the program's presses wait until it
        // has drawn its window.
        if (!tap_) {
            WaitUntil(
                [&] {
                    // Fetches the single pixel at 1,1 of the window, hence the read at 0,0 of the
                    // image. No image counts as not drawn yet, and the mask drops bits above the
                    // 24 of the colour.
                    XImage* drawn = XGetImage(x_->Get(), window_, 1, 1, 1, 1, AllPlanes, ZPixmap);
                    const bool green = drawn != nullptr && (XGetPixel(drawn, 0, 0) & 0xFFFFFF) == ClientGreen;
                    if (drawn != nullptr) {
                        XDestroyImage(drawn);
                    }
                    return green;
                },
                "the program did not draw its window");
        }
        if (tap_) {
            // The corners below are computed once from the client's rectangle, so it must have a
            // size first.
            WaitUntil(
                [&] { return ClientRect(*x_, window_).Width() > 0; }, "the program's window has no size");
            // Mutter shows a window that maps fading and growing in; a busy
            // machine's frames may stand still a moment before it is whole.
            // The picture before launch waits for the client's green in each
            // of its corners.
            const Rect client = ClientRect(*x_, window_);
            // Right and Bottom lie one past the last pixel, so each point sits one pixel inside
            // its corner: a client from 100 to 300 is sampled at 101 and 298.
            const Point corners[] = {{client.Left + 1, client.Top + 1},
                                     {client.Right - 2, client.Top + 1},
                                     {client.Left + 1, client.Bottom - 2},
                                     {client.Right - 2, client.Bottom - 2}};
            WaitUntil(
                [&] {
                    const Image shot = Shot();
                    return std::all_of(std::begin(corners), std::end(corners), [&](Point corner) {
                        // Contains comes first so that At is not asked for a point outside the
                        // shot; such a corner just keeps the wait going.
                        return shot.Area.Contains(corner) && (shot.At(corner) & 0xFFFFFF) == ClientGreen;
                    });
                },
                "the program's window did not show whole");
            // The reference Watch compares with: taken while the window was still fading in, it
            // would make later shots differ for reasons other than the disc.
            beforeLaunch_ = StillShot();
        }
    } catch (const std::runtime_error& error) {
        // Adds the program's standard error and Mutter's log to the message. The failure may have
        // come before the program was started, so program_ may be null here.
        throw std::runtime_error(std::string(error.what()) + "\nprogram stderr:\n" +
                                 (program_ ? program_->StandardError() : std::string()) + "\n" + mutter_->Log());
    }
}

MutterSession::~MutterSession() {
    // Takes things down against the order of their making: the window beneath was built on the X
    // connection and the tap on Mutter, so each goes before what it rests on. mutter_ itself goes
    // last, with the members, after this body.
    program_.reset();
    patternWindow_.reset();
    tap_.reset();
    beneath_.reset();
    x_.reset();
}

Image MutterSession::Shot() const {
    // Needs the tap, so shots and the waits built on them are for sessions started with PipeWire.
    return tap_->Shot();
}

Image MutterSession::StillShot() const {
    return StillShotOf([this] { return Shot(); }, std::chrono::milliseconds(60), StartTimeout);
}

// Mutter keeps a window that maps or moves without the user's doing below
// the focused one; a pager's request brings it up.
void MutterSession::ActivateBeneath() {
    XEvent activate{};
    activate.xclient.type = ClientMessage;
    activate.xclient.window = beneath_->Id();
    activate.xclient.message_type = x_->Intern("_NET_ACTIVE_WINDOW");
    activate.xclient.format = 32;
    // In EWMH a source of 2 marks the request as a pager's, that is, the user's own wish; 1 would
    // mark it as an ordinary application's.
    activate.xclient.data.l[0] = 2;
    activate.xclient.data.l[1] = CurrentTime;
    // Sent to the root with these two masks because that is where a window manager listens for
    // such requests.
    XSendEvent(x_->Get(), x_->Root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &activate);
    x_->Sync();
}

bool MutterSession::PutBeneathAt(Point point) {
    const Rect now = ClientRect(*x_, beneath_->Id());
    // Centres the window on the point but keeps it from going past the left and top edges: for a
    // 320 wide window and X 100, 100 - 160 is raised to 0, and the window still holds the point.
    XMoveWindow(x_->Get(), beneath_->Id(), std::max(point.X - now.Width() / 2, 0), std::max(point.Y - now.Height() / 2, 0));
    // Mutter may move the window before it raises it, and a press goes to
    // whichever the server stacks on top: asked again until it is above.
    return Eventually(
        [&] {
            // True needs both the stacking and the place. Once the window is on top but not yet
            // over the point, no further request is sent; the next round only looks again.
            if (StackedAbove(x_->Get(), beneath_->Id(), window_)) {
                return ClientRect(*x_, beneath_->Id()).Contains(point);
            }
            ActivateBeneath();
            return false;
        },
        std::chrono::seconds(3), std::chrono::milliseconds(50));
}

void MutterSession::PressAt(Point at) {
    // Throws rather than pressing anyway, since the click would land on whatever window lies on
    // top there.
    if (!PutBeneathAt(at)) {
        throw std::runtime_error("Mutter did not put the X window beneath at " + std::to_string(at.X) + "," +
                                 std::to_string(at.Y));
    }
    ClickAt(*x_, at);
}

Rect MutterSession::Client() const {
    return ClientRect(*x_, window_);
}

Rect MutterSession::WorkArea() const {
    Rect area = primary_;
    // The property holds x, y, width and height per desktop; the first four values are used. A
    // missing or shorter one leaves the whole monitor.
    if (const auto work = LongProperty(*x_, x_->Root(), "_NET_WORKAREA"); work && work->size() >= 4) {
        const auto& values = *work;
        area = area.Intersection({static_cast<int>(values[0]), static_cast<int>(values[1]),
                                  static_cast<int>(values[0] + values[2]), static_cast<int>(values[1] + values[3])});
    }
    // Moves the top down further where title bars need it: with a work area from 32 and a topmost
    // client at 69, Top becomes 69.
    area.Top = std::max(area.Top, topmostClient_);
    return area;
}

void MutterSession::ClickSauron() {
    // The client's rectangle is asked for at each click, so the point follows a window that has
    // moved.
    ClickAt(*x_, InClient(ClientRect(*x_, window_), SauronCentreInDesign));
}

void MutterSession::PressClient() {
    ClickAt(*x_, InClient(ClientRect(*x_, window_), BesideSauronInDesign));
}

Image MutterSession::WaitForChange(const Image& reference, std::chrono::milliseconds timeout) const {
    return WaitForInversions([this] { return Shot(); }, reference, timeout);
}

bool MutterSession::WaitForScreen(const Image& expected, std::chrono::milliseconds timeout) const {
    return WaitForShot([this] { return Shot(); }, expected, timeout);
}

DiscWatch MutterSession::Watch(std::chrono::milliseconds duration, const Rect& within) {
    DiscWatch watch;
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
        // Repainting before each shot makes the window beneath change while the disc lies over it.
        // The loop runs by time, so the number of shots depends on how fast they come.
        RepaintBeneath();
        const DiscView view = CompareForDisc(beforeLaunch_, Shot());
        ++watch.Shots;
        const auto oneDisc = IsOneDisc(view, within);
        if (!oneDisc) {
            // Keeps the first fault alone, with its shot counted from 1; later faulty shots show
            // only as the gap between Shots and Clean.
            if (watch.FirstFault.empty()) {
                watch.FirstFault = "shot " + std::to_string(watch.Shots) + ": " + oneDisc.message();
            }
            continue;
        }
        ++watch.Clean;
        // Compared with the last box only: places A, A, B, A are kept as A, B, A, so a disc that
        // comes back is listed again.
        if (watch.Boxes.empty() || watch.Boxes.back() != view.Box) {
            watch.Boxes.push_back(view.Box);
        }
    }
    return watch;
}

std::vector<Rect> MutterSession::WatchDisc(std::chrono::milliseconds duration, const Rect& within) {
    const DiscWatch watch = Watch(duration, within);
    if (watch.Clean != watch.Shots) {
        // Marks the test as failed without leaving the function, so the caller still gets the
        // boxes of the clean shots.
        ADD_FAILURE() << watch.FirstFault;
    }
    return watch.Boxes;
}

Image MutterSession::LaunchMovingDisc() {
    return LaunchMovingDiscIn(*this);
}

}  // namespace e2e
