/*
 * Assigns each X error by the serial number of the request that failed. The handler looks first
 * for a watch whose range holds that serial, then for an owner of the resource named, living or
 * gone, and keeps what nobody claims as the stray error. A watch's range opens at the next request
 * to be made; Finish closes it and waits for the server, while a watch destroyed without Finish
 * leaves its range behind to swallow late errors.
 */
#include "backends/x11/connection/XErrors.h"

#include <algorithm>
#include <array>
#include <climits>
#include <utility>
#include <vector>

namespace x11 {
namespace {

// The requests of one watch, [First, Last]; Last is open while it watches.
struct Watched {
    unsigned Id;
    unsigned long First;
    unsigned long Last = ULONG_MAX;
    // False once the watch is destroyed without Finish: its errors are still matched, but no
    // longer kept.
    bool Waiting = true;
    std::uint8_t Error = Success;
};

// Xlib's handler is a plain function, so what it keeps lives here.
std::vector<Watched> watched;
unsigned nextId = 0;
std::optional<std::uint8_t> firstStray;
std::vector<ResourceErrors*> resourceOwners;

// The resources of owners gone after their first error, up to the last
// request they made: the requests still on their way fail as the first did.
struct Gone {
    std::vector<XID> Resources;
    unsigned long Last;
};
std::vector<Gone> gone;

// Watches that drop their errors are forgotten once the server is past them.
void Forget(Display* display) {
    const unsigned long processed = LastKnownRequestProcessed(display);
    std::erase_if(watched, [processed](const Watched& w) { return !w.Waiting && w.Last <= processed; });
    std::erase_if(gone, [processed](const Gone& g) { return g.Last <= processed; });
}

bool Names(const std::vector<XID>& resources, const XErrorEvent& error) {
    return std::find(resources.begin(), resources.end(), error.resourceid) != resources.end();
}

// Asking a living owner also records the error in it, if it is that owner's first.
bool TakenByOwner(const XErrorEvent& error) {
    return std::any_of(resourceOwners.begin(), resourceOwners.end(),
                       [&error](ResourceErrors* owner) { return owner->Takes(error); }) ||
           std::any_of(gone.begin(), gone.end(),
                       [&error](const Gone& g) { return error.serial <= g.Last && Names(g.Resources, error); });
}

Watched* Find(unsigned id) {
    const auto found = std::find_if(watched.begin(), watched.end(), [id](const Watched& w) { return w.Id == id; });
    return found != watched.end() ? &*found : nullptr;
}

int Handle(Display* display, XErrorEvent* error) {
    // Searched from the newest back, so the inner of two nested watches gets the error: with open
    // ranges from 10 and from 15, serial 17 goes to the second.
    const auto owner = std::find_if(watched.rbegin(), watched.rend(), [error](const Watched& w) {
        return w.First <= error->serial && error->serial <= w.Last;
    });
    if (owner == watched.rend()) {
        if (!TakenByOwner(*error) && !firstStray) {
            firstStray = error->error_code;
        }
    } else if (owner->Waiting && owner->Error == Success) {
        owner->Error = error->error_code;
    }
    // Comes after the search, since the server may already count as past the failed request, and
    // its watch would be forgotten before it could claim the error.
    Forget(display);
    return 0;
}

}  // namespace

void HandleErrors() {
    XSetErrorHandler(Handle);
}

ErrorWatch::ErrorWatch(Display* display) : display_(display), id_(nextId++) {
    Forget(display_);
    watched.push_back({.Id = id_, .First = NextRequest(display_)});
}

ErrorWatch::~ErrorWatch() {
    if (finished_) {
        return;
    }
    if (Watched* w = Find(id_)) {
        w->Last = NextRequest(display_) - 1;
        w->Waiting = false;
        // No request was made: with First at 20 and the next request still 20, Last is 19, and no
        // error can fall in the range.
        if (w->Last < w->First) {
            std::erase_if(watched, [this](const Watched& each) { return each.Id == id_; });
        }
    }
}

std::uint8_t ErrorWatch::Finish() {
    finished_ = true;
    Watched* w = Find(id_);
    w->Last = NextRequest(display_) - 1;
    // The round trip is spared when the watch covers no request.
    if (w->Last >= w->First) {
        XSync(display_, False);
        // The handler may have erased other entries during the sync, which shifts this one within
        // the vector, so the old pointer cannot be used.
        w = Find(id_);
    }
    const std::uint8_t error = w->Error;
    std::erase_if(watched, [this](const Watched& each) { return each.Id == id_; });
    return error;
}

ResourceErrors::~ResourceErrors() {
    std::erase(resourceOwners, this);
    // Without a first error nothing is left behind, and a later error naming these resources can
    // become the stray one.
    if (first_) {
        gone.push_back({std::move(resources_), NextRequest(display_) - 1});
    }
}

void ResourceErrors::Watch(XID resource) {
    // Enters the list once, with the first resource; the list holds a bare pointer, which the
    // destructor takes out.
    if (resources_.empty()) {
        resourceOwners.push_back(this);
    }
    resources_.push_back(resource);
}

bool ResourceErrors::Takes(const XErrorEvent& error) {
    if (!Names(resources_, error)) {
        return false;
    }
    if (!first_) {
        first_ = error.error_code;
    }
    return true;
}

std::string ErrorText(Display* display, std::uint8_t code) {
    std::array<char, 256> text{};
    XGetErrorText(display, code, text.data(), static_cast<int>(text.size()));
    return text.data();
}

std::optional<std::uint8_t> TakeStrayError() {
    return std::exchange(firstStray, std::nullopt);
}

}  // namespace x11
