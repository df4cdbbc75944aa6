#include "backends/x11/modes/MakeMode.h"

#include <stdexcept>

#include "backends/kwin/ScreenShotReader.h"
#include "backends/mask/OverlayMode.h"
#include "backends/wayland/ImageCopyReader.h"
#include "backends/screencast/MutterScreenCast.h"
#include "backends/wayland/LayerShower.h"
#include "backends/wayland/ScreencopyReader.h"
#include "backends/x11/modes/OverlayWindow.h"
#include "backends/x11/modes/RootXorMode.h"
#include "backends/x11/modes/XRootReader.h"

namespace x11 {
namespace {

wayland::MonitorOnXwayland OnXwayland(const MonitorArea& monitor) {
    return {monitor.Name, {monitor.X, monitor.Y, monitor.X + monitor.Width, monitor.Y + monitor.Height}};
}

mask::OverlayMode::MakeReader ReaderFor(Display* display, const LaunchScreen& screen) {
    switch (screen.Mode.Reads) {
    case ReaderKind::XRoot:
        return [display, width = screen.RootWidth, height = screen.RootHeight](mask::EventLoop& loop,
                                                                                mask::ReaderEvents events) {
            return std::make_unique<XRootReader>(loop, std::move(events), display, width, height);
        };
    case ReaderKind::Screencopy:
        return [monitor = OnXwayland(screen.Monitor)](mask::EventLoop& loop, mask::ReaderEvents events) {
            return std::make_unique<wayland::ScreencopyReader>(loop, std::move(events), monitor);
        };
    case ReaderKind::ImageCopy:
        return [monitor = OnXwayland(screen.Monitor)](mask::EventLoop& loop, mask::ReaderEvents events) {
            return std::make_unique<wayland::ImageCopyReader>(loop, std::move(events), monitor);
        };
    case ReaderKind::KWinScreenShot:
        return [](mask::EventLoop& loop, mask::ReaderEvents events) {
            return std::make_unique<kwin::ScreenShotReader>(loop, std::move(events));
        };
    case ReaderKind::MutterScreenCast:
        return [monitor = OnXwayland(screen.Monitor)](mask::EventLoop& loop, mask::ReaderEvents events) {
            return std::make_unique<screencast::MutterScreenCast>(loop, std::move(events), monitor.Area);
        };
    case ReaderKind::NotNeeded:
        break;
    }
    throw std::logic_error("an overlay without a reader");
}

std::unique_ptr<mask::Shower> ShowerFor(Display* display, const LaunchScreen& screen, mask::EventLoop& loop,
                                        const mask::ShowerFailed& failed) {
    switch (screen.Mode.Shows) {
    case ShowerKind::DiscWindows:
        // Mutter's screen cast is read for the overlay only on its rootless Xwayland.
        return std::make_unique<OverlayWindow>(display, screen.RootWidth, screen.RootHeight,
                                               screen.Mode.Reads == ReaderKind::MutterScreenCast
                                                   ? OverlayWindow::Placement::OverTheRoot
                                                   : OverlayWindow::Placement::AroundTheDiscs,
                                               failed);
    case ShowerKind::LayerSurface:
        return std::make_unique<wayland::LayerShower>(loop, failed, OnXwayland(screen.Monitor));
    case ShowerKind::RootXor:
    case ShowerKind::Nothing:
        break;
    }
    throw std::logic_error("no overlay shows this mode");
}

}  // namespace

std::unique_ptr<mask::Mode> MakeMode(Display* display, const LaunchScreen& screen, mask::EventLoop& loop,
                                     const mask::ShowerFailed& failed) {
    if (screen.Mode.Shows == ShowerKind::RootXor) {
        return std::make_unique<RootXorMode>(display, screen.Monitor, failed);
    }
    return std::make_unique<mask::OverlayMode>(loop, ShowerFor(display, screen, loop, failed),
                                               ReaderFor(display, screen), failed);
}

}  // namespace x11
