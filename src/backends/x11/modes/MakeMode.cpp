#include "backends/x11/modes/MakeMode.h"

#include <stdexcept>

#include "backends/kwin/ScreenShotReader.h"
#include "backends/overlay/OverlayMode.h"
#include "backends/wayland/ImageCopyReader.h"
#include "backends/screencast/MutterScreenCast.h"
#include "backends/wayland/LayerShower.h"
#include "backends/wayland/ScreencopyReader.h"
#include "backends/x11/modes/DiscWindows.h"
#include "backends/x11/modes/RootXorMode.h"
#include "backends/x11/modes/XRootReader.h"

namespace x11 {
namespace {

wayland::MonitorOnXwayland OnXwayland(const MonitorArea& monitor) {
    return {monitor.Name, {monitor.X, monitor.Y, monitor.X + monitor.Width, monitor.Y + monitor.Height}};
}

overlay::OverlayMode::MakeReader ReaderFor(Display* display, const LaunchScreen& screen) {
    switch (screen.Mode.Reads) {
    case Reader::XRoot:
        return [display, width = screen.RootWidth, height = screen.RootHeight](loop::EventLoop& loop,
                                                                                overlay::ReaderEvents events) {
            return std::make_unique<XRootReader>(loop, std::move(events), display, width, height);
        };
    case Reader::Screencopy:
        return [monitor = OnXwayland(screen.Monitor)](loop::EventLoop& loop, overlay::ReaderEvents events) {
            return std::make_unique<wayland::ScreencopyReader>(loop, std::move(events), monitor);
        };
    case Reader::ImageCopy:
        return [monitor = OnXwayland(screen.Monitor)](loop::EventLoop& loop, overlay::ReaderEvents events) {
            return std::make_unique<wayland::ImageCopyReader>(loop, std::move(events), monitor);
        };
    case Reader::KWinScreenShot:
        return [](loop::EventLoop& loop, overlay::ReaderEvents events) {
            return std::make_unique<kwin::ScreenShotReader>(loop, std::move(events));
        };
    case Reader::MutterScreenCast:
        return [monitor = OnXwayland(screen.Monitor)](loop::EventLoop& loop, overlay::ReaderEvents events) {
            return std::make_unique<screencast::MutterScreenCast>(loop, std::move(events), monitor.Area);
        };
    case Reader::NotNeeded:
        break;
    }
    throw std::logic_error("an overlay without a reader");
}

std::unique_ptr<overlay::Shower> ShowerFor(Display* display, const LaunchScreen& screen, loop::EventLoop& loop,
                                           const overlay::ShowerFailed& failed) {
    switch (screen.Mode.Shows) {
    case Shower::OverlayWindow:
        // Mutter's screen cast is read for the overlay only on its rootless Xwayland.
        return std::make_unique<DiscWindows>(display, screen.RootWidth, screen.RootHeight,
                                             screen.Mode.Reads == Reader::MutterScreenCast
                                                 ? DiscWindows::Placement::OverTheRoot
                                                 : DiscWindows::Placement::AroundTheDiscs,
                                             failed);
    case Shower::LayerSurface:
        return std::make_unique<wayland::LayerShower>(loop, failed, OnXwayland(screen.Monitor));
    case Shower::RootXor:
    case Shower::Nothing:
        break;
    }
    throw std::logic_error("no overlay shows this mode");
}

}  // namespace

std::unique_ptr<mask::Mode> MakeMode(Display* display, const LaunchScreen& screen, loop::EventLoop& loop,
                                     const overlay::ShowerFailed& failed) {
    if (screen.Mode.Shows == Shower::RootXor) {
        return std::make_unique<RootXorMode>(display, screen.Monitor, failed);
    }
    return std::make_unique<overlay::OverlayMode>(loop, ShowerFor(display, screen, loop, failed),
                                                  ReaderFor(display, screen), failed);
}

}  // namespace x11
