/*
 * Shares one root event mask and one FLTK system handler among many subscribers. Subscribe and
 * Unsubscribe change the map and then have SelectOnRoot recompute the mask, while Dispatch passes
 * each event to the subscribers. The FLTK handler is installed with the first subscription and
 * removed with the last.
 */
#include "backends/x11/window/RootEvents.h"

#include <FL/Fl.H>

#include <utility>
#include <vector>

#include "backends/x11/connection/XErrors.h"
#include "platform/SysUtils.h"

namespace x11 {

RootEvents::Subscription::Subscription(Subscription&& other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)), id_(other.id_) {}

RootEvents::Subscription& RootEvents::Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        if (owner_ != nullptr) {
            owner_->Unsubscribe(id_);
        }
        // The source is left without an owner, so its destructor does not end the subscription
        // that moved here.
        owner_ = std::exchange(other.owner_, nullptr);
        id_ = other.id_;
    }
    return *this;
}

RootEvents::Subscription::~Subscription() {
    if (owner_ != nullptr) {
        owner_->Unsubscribe(id_);
    }
}

RootEvents& RootEvents::Of(Display* display) {
    static RootEvents events(display);
    // The display of the first call is kept; later calls get the same object whatever they pass.
    return events;
}

RootEvents::RootEvents(Display* display) : display_(display), root_(DefaultRootWindow(display)) {}

RootEvents::Subscription RootEvents::Subscribe(long rootMask, Handler handler) {
    if (subscribers_.empty()) {
        XWindowAttributes rootAttributes{};
        XGetWindowAttributes(display_, root_, &rootAttributes);
        // Read before anything is selected here, so that SelectOnRoot can keep these events in
        // every later mask.
        before_ = rootAttributes.your_event_mask;
        Fl::add_system_handler(Dispatch, this);
    }
    const std::uint64_t id = next_++;
    subscribers_[id] = {rootMask, std::make_shared<const Handler>(std::move(handler))};
    ErrorWatch selected(display_);
    SelectOnRoot();
    // A refused subscriber is taken out again before the throw, since the caller gets no
    // Subscription with which to end it.
    if (const std::uint8_t error = selected.Finish(); error != Success) {
        Unsubscribe(id);
        throw platform::EOSError(error);
    }
    return Subscription(this, id);
}

void RootEvents::Unsubscribe(std::uint64_t id) {
    subscribers_.erase(id);
    const ErrorWatch dropped(display_);
    SelectOnRoot();
    if (subscribers_.empty()) {
        Fl::remove_system_handler(Dispatch);
    }
}

void RootEvents::SelectOnRoot() {
    // XSelectInput replaces this client's whole mask, so it is rebuilt each time; a bit two
    // subscribers want stays until both are gone.
    long mask = before_;
    for (const auto& [id, subscriber] : subscribers_) {
        mask |= subscriber.RootMask;
    }
    XSelectInput(display_, root_, mask);
}

int RootEvents::Dispatch(void* event, void* self) {
    auto& events = *static_cast<RootEvents*>(self);
    // A handler may end subscriptions, its own among them: each is called
    // while it is still subscribed, through a handle that outlives its end.
    std::vector<std::pair<std::uint64_t, std::shared_ptr<const Handler>>> called;
    called.reserve(events.subscribers_.size());
    for (const auto& [id, subscriber] : events.subscribers_) {
        called.emplace_back(id, subscriber.Handle);
    }
    for (const auto& [id, handle] : called) {
        if (events.subscribers_.contains(id)) {
            (*handle)(*static_cast<const XEvent*>(event));
        }
    }
    // Zero tells FLTK the event is not used up, so its widgets still get it.
    return 0;
}

}  // namespace x11
