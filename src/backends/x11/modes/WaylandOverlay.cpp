/*
 * Ties a LayerPresenter to FLTK's event loop and turns its failures into EOSError codes. The
 * constructor connects, then has FLTK watch the presenter's descriptor: for reading throughout,
 * for writing only while the presenter says its writes are blocked. As the error carries just a
 * code, the reason is kept beside it in compositorReason, from which CompositorCannotShowText
 * builds the full text.
 */
#include "backends/x11/modes/WaylandOverlay.h"

#include <FL/Fl.H>

#include "backends/x11/launch/ScreenMode.h"

namespace x11 {
namespace {

// Why the compositor could not show the overlay, the last time it could not.
std::string compositorReason;

// The reason must be stored before the throw, since whoever catches the code asks for the text
// afterwards. Each failure replaces the one before.
[[noreturn]] void CompositorCannotShow(std::string reason) {
    compositorReason = std::move(reason);
    throw platform::EOSError(CompositorCannotShowError);
}

// Names "a" and "b" give "Diesem Compositor fehlt: a, b."
std::string Missing(const wayland::MissingProtocols& missing) {
    std::string list;
    for (const std::string& name : missing.Names()) {
        list += (list.empty() ? "" : ", ") + name;
    }
    return "Diesem Compositor fehlt: " + list + ".";
}

}  // namespace

WaylandOverlay::WaylandOverlay(const MonitorArea& monitor) : monitor_(monitor) {
    try {
        presenter_ = std::make_unique<wayland::LayerPresenter>(wayland::MonitorOnXwayland{
            monitor.Name, {monitor.X, monitor.Y, monitor.X + monitor.Width, monitor.Y + monitor.Height}});
    } catch (const wayland::MissingProtocols& missing) {
        CompositorCannotShow(Missing(missing));
    } catch (const wayland::NoCompositor&) {
        // No reason is stored here: this code has a text of its own, and compositorReason keeps
        // what it held.
        throw platform::EOSError(CannotShowError);
    } catch (const platform::Exception& failure) {
        CompositorCannotShow(failure.what());
    }
    Fl::add_fd(presenter_->EventFd(), FL_READ, Readable, this);
    // A socket can be written to nearly all the time, so a lasting write watch would wake the loop
    // without end.
    presenter_->OnWriteBlocked([this](bool blocked) {
        if (blocked) {
            Fl::add_fd(presenter_->EventFd(), FL_WRITE, Writable, this);
        } else {
            // Naming FL_WRITE leaves the read watch in place.
            Fl::remove_fd(presenter_->EventFd(), FL_WRITE);
        }
    });
}

WaylandOverlay::~WaylandOverlay() {
    // Drops both watches while the presenter still lives: the descriptor comes from it, and the
    // callbacks hold a bare pointer to this object.
    Fl::remove_fd(presenter_->EventFd());
}

bool WaylandOverlay::Shows(const MonitorArea& monitor) const {
    return monitor.X == monitor_.X && monitor.Y == monitor_.Y && monitor.Width == monitor_.Width &&
           monitor.Height == monitor_.Height && monitor.Name == monitor_.Name;
}

void WaylandOverlay::Present(const mask::InversionMask& mask, const mask::Box& changed) {
    try {
        presenter_->Present(mask, changed);
    } catch (const platform::Exception& failure) {
        CompositorCannotShow(failure.what());
    }
}

void WaylandOverlay::Readable(int, void* self) {
    static_cast<WaylandOverlay*>(self)->presenter_->HandleEvents();
}

void WaylandOverlay::Writable(int, void* self) {
    static_cast<WaylandOverlay*>(self)->presenter_->Flush();
}

std::string CompositorCannotShowText() {
    return std::string(CannotShowText) + " " + compositorReason;
}

}  // namespace x11
