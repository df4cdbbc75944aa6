// The program's overlay surface on a real KWin, without the program: KWin
// takes the layer surface the program asks for and places it where the
// disc's picture is, whatever KWin renders with. Seen from KWin's own side,
// in the windows a KWin script lists, where no screenshot can tell.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <systemd/sd-bus.h>

#include <fstream>
#include <regex>
#include <vector>

#include "backends/dbus/Pointers.h"
#include "backends/mask/InversionMask.h"
#include "backends/overlay/OverlayPicture.h"
#include "backends/wayland/LayerShower.h"
#include "backends/x11/launch/PrimaryMonitor.h"
#include "harness/Environment.h"
#include "harness/Eventually.h"
#include "harness/HeadlessCompositor.h"
#include "harness/InstalledKWin.h"
#include "harness/XConnection.h"
#include "PollLoop.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

void Check(int result, const char* what) {
    if (result < 0) {
        throw std::runtime_error(std::string(what) + " failed: " + std::to_string(result));
    }
}

// Runs the script in KWin, which prints into KWin's log. KWin loads a
// script of a name only once.
void RunKWinScript(const HeadlessCompositor& kwin, const std::string& script) {
    static int run = 0;
    const std::filesystem::path file = kwin.File("script" + std::to_string(++run) + ".js");
    std::ofstream(file) << script;
    sd_bus* opened = nullptr;
    Check(sd_bus_new(&opened), "sd_bus_new");
    const dbus::BusPtr bus(opened);
    Check(sd_bus_set_address(opened, kwin.SessionBus().c_str()), "sd_bus_set_address");
    Check(sd_bus_set_bus_client(opened, 1), "sd_bus_set_bus_client");
    Check(sd_bus_start(opened), "sd_bus_start");
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    Check(sd_bus_call_method(opened, "org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "loadScript", &error,
                             &reply, "ss", file.c_str(), file.stem().c_str()),
          "loadScript");
    const dbus::MessagePtr loaded(reply);
    int id = 0;
    Check(sd_bus_message_read(reply, "i", &id), "loadScript's reply");
    if (id < 0) {
        throw std::runtime_error("KWin did not load " + file.string());
    }
    // KWin 6 serves a loaded script at /Scripting/ScriptID, KWin 5.27 at /ID.
    for (const std::string& path : {"/Scripting/Script" + std::to_string(id), "/" + std::to_string(id)}) {
        sd_bus_message* ran = nullptr;
        const int r = sd_bus_call_method(opened, "org.kde.KWin", path.c_str(), "org.kde.kwin.Script", "run", &error,
                                         &ran, nullptr);
        const dbus::MessagePtr done(ran);
        const bool elsewhere = sd_bus_error_has_name(&error, SD_BUS_ERROR_UNKNOWN_OBJECT);
        const std::string failure = error.name != nullptr ? error.name : "";
        sd_bus_error_free(&error);
        if (r >= 0) {
            return;
        }
        if (!elsewhere) {
            throw std::runtime_error("KWin did not run " + file.string() + ": " + failure);
        }
    }
    throw std::runtime_error("KWin serves no script " + std::to_string(id));
}

}  // namespace

TEST(KWinLayerSurface, KWinPlacesTheProgramsOverlaySurfaceWhereTheDiscsPictureIs) {
    if (InstalledKWinMajor() < 6) {
        GTEST_SKIP() << "KWin " << InstalledKWinVersion()
                     << " lists no windows to its scripts (workspace.stackingOrder came with KWin 6); its own "
                        "screenshots show the surface in the other tests";
    }
    const HeadlessCompositor kwin(WaylandCompositor::KWin, {640, 480});
    EnterEnvironment(kwin.ClientEnvironment());
    const XConnection x(kwin.XDisplayName());
    const x11::MonitorArea monitor = x11::PrimaryMonitor(x.Get());
    PollLoop loop;
    std::string failure;
    wayland::LayerShower shower(loop, [&](const std::string& reason) { failure = reason; },
                                {monitor.Name, {monitor.X, monitor.Y, monitor.X + monitor.Width,
                                                monitor.Y + monitor.Height}});
    mask::InversionMask mask(monitor.Width, monitor.Height);
    overlay::OverlayPicture picture = shower.Picture();
    mask.XorEllipse(100, 120, 160, 180, {0, 0, monitor.Width, monitor.Height});
    const mask::Box changed = mask.TakeChange();
    // What lies beneath, as a reader would bring it: a grey screen.
    std::vector<std::uint32_t> beneath(static_cast<std::size_t>(changed.Width() * changed.Height()), 0xff808080u);
    picture.Take({changed, {beneath.data(), changed.Width(), changed.Height(),
                            static_cast<std::size_t>(changed.Width()), false}});
    picture.Show(mask, changed);
    ASSERT_EQ(picture.Bounds(), changed);
    shower.Show(picture, changed);

    // KWin lists a window of the disc's box; the shower has not failed.
    const std::regex placed(R"(window \S* 100,120 60x60)");
    const bool listed = Eventually(
        [&] {
            loop.TurnUntil([] { return false; }, 50ms);
            RunKWinScript(kwin, "const windows = workspace.stackingOrder; for (let i = 0; i < windows.length; ++i) { "
                                "const w = windows[i]; const g = w.frameGeometry; "
                                "print('window ' + w.resourceClass + ' ' + g.x + ',' + g.y + ' ' + g.width + "
                                "'x' + g.height); }\n");
            return std::regex_search(kwin.Log(), placed) || !failure.empty();
        },
        10s, 0ms);
    EXPECT_TRUE(listed && failure.empty()) << "failure: " << failure << "\nKWin:\n" << kwin.Log();
}
