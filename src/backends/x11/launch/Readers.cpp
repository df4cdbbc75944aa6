#include "backends/x11/launch/Readers.h"

#include <array>
#include <cstddef>
#include <utility>

#include "backends/kwin/ScreenShotReader.h"
#include "backends/kwin/Texts.h"
#include "backends/screencast/MutterScreenCast.h"
#include "backends/wayland/ImageCopyReader.h"
#include "backends/wayland/ScreencopyReader.h"
#include "backends/x11/launch/LaunchScreen.h"
#include "backends/x11/launch/WaylandMonitor.h"
#include "backends/x11/modes/XRootReader.h"

namespace x11 {
namespace {

// KWin and Mutter answer in milliseconds; a launch waits no longer than this
// for either.
constexpr std::chrono::milliseconds AnswerLimit{500};

constexpr bool ScreenFacts::* XRootFacts[] = {&ScreenFacts::Compositor, &ScreenFacts::Shape};

constexpr std::string_view LayerShell[] = {"zwlr_layer_shell_v1"};
constexpr std::string_view ImageCopyGlobals[] = {"ext_image_copy_capture_manager_v1",
                                                 "ext_output_image_capture_source_manager_v1"};
constexpr std::string_view ScreencopyGlobals[] = {"zwlr_screencopy_manager_v1"};

dbus::ServiceLook LookAtMutterScreenCast(std::chrono::milliseconds limit) {
    return {.Offered = screencast::MutterScreenCastOffered(limit)};
}

constexpr std::array<ReaderRow, 5> Rows{{
    {
        .Reads = ReaderKind::XRoot,
        .Shows = ShowerKind::DiscWindows,
        .RootHidden = false,
        .Facts = XRootFacts,
        .Make = [](Display* display, const LaunchScreen& screen, loop::EventLoop& loop,
                   overlay::ReaderEvents events) -> std::unique_ptr<overlay::Reader> {
            return std::make_unique<XRootReader>(loop, std::move(events), display, screen.RootWidth,
                                                 screen.RootHeight);
        },
    },
    // GNOME: Mutter keeps an X window that asks for no manager above every
    // window (its Xwayland shapes windows), and casts what lies beneath it.
    // Where layer shell is offered, that shows the disc, whoever casts.
    {
        .Reads = ReaderKind::MutterScreenCast,
        .Shows = ShowerKind::DiscWindows,
        // Mutter learns a window's place over X and its pixels over Wayland:
        // windows that never move show no frame without their new pixels.
        .Placement = OverlayPlacement::OverTheRoot,
        .RootHidden = true,
        .NotWith = LayerShell,
        .Asks = ReaderRow::Look{LookAtMutterScreenCast, AnswerLimit},
        .Make = [](Display*, const LaunchScreen& screen, loop::EventLoop& loop,
                   overlay::ReaderEvents events) -> std::unique_ptr<overlay::Reader> {
            return std::make_unique<screencast::MutterScreenCast>(loop, std::move(events),
                                                                  OnXwayland(screen.Monitor).Area);
        },
        // Only GNOME's Mutter offers GTK's own protocol.
        .Desktop = "gtk_shell1",
        .DesktopLacks = GnomeCannotShowText,
    },
    {
        .Reads = ReaderKind::ImageCopy,
        .Shows = ShowerKind::LayerSurface,
        .RootHidden = true,
        .Globals = ImageCopyGlobals,
        .Make = [](Display*, const LaunchScreen& screen, loop::EventLoop& loop,
                   overlay::ReaderEvents events) -> std::unique_ptr<overlay::Reader> {
            return std::make_unique<wayland::ImageCopyReader>(loop, std::move(events), OnXwayland(screen.Monitor));
        },
        .LacksGlobals = "ext_image_copy_capture_manager_v1 mit ext_output_image_capture_source_manager_v1",
    },
    {
        .Reads = ReaderKind::Screencopy,
        .Shows = ShowerKind::LayerSurface,
        .RootHidden = true,
        .Globals = ScreencopyGlobals,
        .Make = [](Display*, const LaunchScreen& screen, loop::EventLoop& loop,
                   overlay::ReaderEvents events) -> std::unique_ptr<overlay::Reader> {
            return std::make_unique<wayland::ScreencopyReader>(loop, std::move(events), OnXwayland(screen.Monitor));
        },
        .LacksGlobals = "zwlr_screencopy_manager_v1",
    },
    // Layer shell and neither capture: KDE Plasma's KWin, whose own way to
    // the screen's pixels is on the session bus.
    {
        .Reads = ReaderKind::KWinScreenShot,
        .Shows = ShowerKind::LayerSurface,
        .RootHidden = true,
        .Globals = LayerShell,
        .Asks = ReaderRow::Look{kwin::LookAtScreenShot, AnswerLimit},
        .Make = [](Display*, const LaunchScreen&, loop::EventLoop& loop,
                   overlay::ReaderEvents events) -> std::unique_ptr<overlay::Reader> {
            return std::make_unique<kwin::ScreenShotReader>(loop, std::move(events));
        },
        .LacksService = "am Sitzungsbus fehlt org.kde.KWin.ScreenShot2",
        .Refused = [](const std::string& ownerSays) {
            return std::string(kwin::texts::NoScreenShots) + kwin::texts::KWinSays(ownerSays);
        },
    },
}};

constexpr bool EachRowAtItsKind() {
    for (std::size_t i = 0; i < Rows.size(); ++i) {
        if (static_cast<std::size_t>(Rows[i].Reads) != i) {
            return false;
        }
    }
    return true;
}
static_assert(EachRowAtItsKind(), "the rows stand in the order of ReaderKind");

}  // namespace

std::span<const ReaderRow> Readers() {
    return Rows;
}

const ReaderRow& ReaderOf(ReaderKind kind) {
    return Rows[static_cast<std::size_t>(kind)];
}

}  // namespace x11
