/*
 * Builds the mode the launch chose. A mode that draws by exclusive-or on the root becomes a
 * RootXorMode, which needs neither shower nor reader; the others become an OverlayMode, joined
 * from a shower made here at once and a function that makes readers on demand. A combination that
 * cannot run ends in a logic_error.
 */
#include "backends/x11/modes/MakeMode.h"

#include <stdexcept>

#include "backends/overlay/OverlayMode.h"
#include "backends/wayland/LayerShower.h"
#include "backends/x11/launch/Readers.h"
#include "backends/x11/launch/WaylandMonitor.h"
#include "backends/x11/modes/DiscWindows.h"
#include "backends/x11/modes/RootXorMode.h"

namespace x11 {
namespace {

std::unique_ptr<overlay::Shower> ShowerFor(Display* display, const LaunchScreen& screen, const ReaderRow& reader,
                                           loop::EventLoop& loop, const overlay::ShowerFailed& failed) {
    switch (screen.Mode.Shows) {
    case ShowerKind::DiscWindows:
        return std::make_unique<DiscWindows>(display, screen.RootWidth, screen.RootHeight, reader.Placement,
                                             failed);
    case ShowerKind::LayerSurface:
        return std::make_unique<wayland::LayerShower>(loop, failed, OnXwayland(screen.Monitor));
    case ShowerKind::RootXor:
    case ShowerKind::Nothing:
        break;
    }
    // MakeMode takes RootXor before it gets here, so from there this is reached by a mode that
    // shows nothing although it names a reader.
    throw std::logic_error("no overlay shows this mode");
}

}  // namespace

std::unique_ptr<mask::Mode> MakeMode(Display* display, const LaunchScreen& screen, loop::EventLoop& loop,
                                     const overlay::ShowerFailed& failed) {
    if (screen.Mode.Shows == ShowerKind::RootXor) {
        return std::make_unique<RootXorMode>(display, screen.Monitor, failed);
    }
    if (!screen.Mode.Reads) {
        throw std::logic_error("an overlay without a reader");
    }
    // The function below keeps this reference for each later reader, so the row must outlive the
    // mode; the screen is copied into it instead.
    const ReaderRow& reader = ReaderOf(*screen.Mode.Reads);
    // The overlay mode makes a reader at the launch, lets it go once nothing
    // is shown, and makes another for the next disc.
    return std::make_unique<overlay::OverlayMode>(
        loop, ShowerFor(display, screen, reader, loop, failed),
        [&reader, display, screen](loop::EventLoop& readerLoop, overlay::ReaderEvents events) {
            return reader.Make(display, screen, readerLoop, std::move(events));
        },
        failed);
}

}  // namespace x11
