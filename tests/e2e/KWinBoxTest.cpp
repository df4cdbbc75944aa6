// The program under KWin where no disc can be shown, and the box that says
// why: run from its build tree, which no desktop entry names (KWin refuses
// it its screenshots), and installed under a KWin that gives out no
// screenshots at all (KWin 6 rendering with QPainter). What the box says is
// seen in its own pixels, as Xwayland keeps them, against the program's own
// box with the expected text, drawn by the test on the same Xwayland.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <exception>
#include <optional>
#include <stdexcept>
#include <thread>

#include "backends/dbus/ServiceOffered.h"
#include "backends/kwin/ScreenShotReader.h"
#include "backends/kwin/Texts.h"
#include "backends/x11/connection/Display.h"
#include "backends/x11/window/MessageBox.h"
#include "harness/Eventually.h"
#include "harness/Harness.h"
#include "harness/InstalledKWin.h"
#include "harness/WaylandSession.h"
#include "harness/WindowPixels.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

const std::string Lost = "Die Scheibe lässt sich nicht mehr zeigen: ";

std::vector<std::pair<Window, std::string>> Boxes(const XConnection& x) {
    std::vector<std::pair<Window, std::string>> boxes;
    for (auto& named : ViewableNamedWindows(x)) {
        if (named.second == "streicher") {
            boxes.push_back(std::move(named));
        }
    }
    return boxes;
}

// The window's pixels once two reads a little apart are the same. A read
// fails while the window is not yet all on the screen, as KWin places it.
Image SettledPixels(const XConnection& x, Window window) {
    std::optional<Image> pixels;
    const bool settled = Eventually(
        [&] {
            std::this_thread::sleep_for(30ms);
            std::optional<Image> now;
            try {
                now = WindowPixels(x, window);
            } catch (const std::runtime_error&) {
            }
            const bool same = now && pixels && *now == *pixels;
            pixels = std::move(now);
            return same;
        },
        5s, 0ms);
    if (!settled) {
        throw std::runtime_error("the pixels of window " + std::to_string(window) + " did not settle");
    }
    return *pixels;
}

// The program's box for the text, as the test draws it with the program's
// own code on the display, closed again once it is seen. FLTK, as the
// program, holds one display for the process's life: one test to a process,
// as ctest runs them.
Image DrawnBox(const std::string& displayName, const std::string& text) {
    static const std::string opened = [&] {
        setenv("DISPLAY", displayName.c_str(), 1);
        x11::OpenDisplay();
        return displayName;
    }();
    if (opened != displayName) {
        throw std::logic_error("the test's box is drawn on " + opened + " already: run one test to a process");
    }
    Image seen;
    std::exception_ptr failed;
    std::thread watcher([&] {
        const XConnection x(displayName);
        std::vector<std::pair<Window, std::string>> boxes;
        if (!Eventually([&] { return !(boxes = Boxes(x)).empty(); }, 10s)) {
            return;
        }
        try {
            seen = SettledPixels(x, boxes.front().first);
        } catch (...) {
            failed = std::current_exception();
        }
        SendDeleteWindow(x, boxes.front().first);
    });
    x11::RunMessageBox("streicher", text);
    watcher.join();
    if (failed) {
        std::rethrow_exception(failed);
    }
    return seen;
}

// KWin's answer to whether it serves ScreenShot2, as the program's launch asks.
dbus::ServiceLook KWinLook(const HeadlessCompositor& kwin) {
    setenv("DBUS_SESSION_BUS_ADDRESS", kwin.SessionBus().c_str(), 1);
    return kwin::LookAtScreenShot(5s);
}

// Launches, and the box must come up saying the text; closed, the program
// runs on, and the next launch says the same.
void ExpectTheBoxSaying(WaylandSession& session, const std::string& text) {
    std::vector<Image> seen;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("launch " + std::to_string(round + 1));
        std::vector<std::pair<Window, std::string>> boxes;
        ASSERT_TRUE(session.ClickSauronUntil([&] { return !(boxes = Boxes(session.X())).empty(); }, 20s))
            << "no box; stderr:\n"
            << session.Program().StandardError() << "\ncompositor:\n"
            << session.Compositor().Log();
        ASSERT_EQ(boxes.size(), 1u);
        seen.push_back(SettledPixels(session.X(), boxes.front().first));
        SendDeleteWindow(session.X(), boxes.front().first);
        ASSERT_TRUE(Eventually([&] { return !WindowIsViewable(session.X(), boxes.front().first); }, 5s))
            << "the box did not close";
        ASSERT_TRUE(session.Program().Running());
    }
    ASSERT_TRUE(Eventually([&] { return Boxes(session.X()).empty(); }, 5s));
    const Image expected = DrawnBox(session.Compositor().XDisplayName(), text);
    for (const Image& box : seen) {
        EXPECT_TRUE(box.Pixels == expected.Pixels && box.Area.Width() == expected.Area.Width())
            << "the box does not say: " << text << " (" << box.Area << " against " << expected.Area << ")";
    }
}

}  // namespace

// KWin refuses its screenshots to a program no desktop entry names, and the
// box says to install it; a KWin 6 that gives out none says so first.
TEST(KWinBox, TheProgramRunFromItsBuildTreeIsRefusedAndTheBoxSaysToInstallIt) {
    WaylandSession session({.Compositor = WaylandCompositor::KWin, .Installed = false});
    const dbus::ServiceLook look = KWinLook(session.Compositor());
    const std::string text =
        look.Offered ? Lost + kwin::texts::Refused +
                           " KWin: org.kde.KWin.ScreenShot2.Error.NoAuthorized: The process is not authorized to "
                           "take a screenshot."
                     : std::string(kwin::texts::NoScreenShots) + " KWin: " + look.OwnerAnswered + ".";
    ExpectTheBoxSaying(session, text);
}

// Installed, the program is known to KWin by its entry, and KWin 6 without
// OpenGL still gives it no screenshots: 6.3 has no ScreenShot2, 6.7 cancels
// the capture of the program it has let through.
TEST(KWinBox, AKWinThatGivesOutNoScreenshotsIsNamedInTheBoxOfTheInstalledProgram) {
    if (WhyKWinGivesNoShots().empty()) {
        GTEST_SKIP() << "KWin " << InstalledKWinVersion() << " gives out screenshots here";
    }
    WaylandSession session({.Compositor = WaylandCompositor::KWin});
    const dbus::ServiceLook look = KWinLook(session.Compositor());
    const std::string text =
        look.Offered ? Lost + kwin::texts::NoScreenShots +
                           " KWin: org.kde.KWin.ScreenShot2.Error.Cancelled: Screenshot got cancelled."
                     : std::string(kwin::texts::NoScreenShots) + " KWin: " + look.OwnerAnswered + ".";
    ExpectTheBoxSaying(session, text);
}
