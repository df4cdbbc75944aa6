#include "backends/screencast/MutterScreenCast.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "backends/dbus/Error.h"
#include "backends/dbus/ServiceOffered.h"
#include "backends/overlay/ScaledBox.h"
#include "backends/screencast/MutterService.h"
#include "backends/screencast/StreamError.h"
#include "backends/screencast/Texts.h"

namespace screencast {
namespace {

// The bus's own name, which no client can take.
constexpr const char* BusName = "org.freedesktop.DBus";

}  // namespace

MutterScreenCast::MutterScreenCast(loop::EventLoop& loop, overlay::ReaderEvents events, const mask::Box& monitor,
                                   std::chrono::milliseconds patience)
    : loop_(loop),
      events_(std::move(events)),
      monitor_(monitor),
      patience_(patience),
      failure_(loop, [this](const std::string& reason) { events_.Failed(reason); }) {
    try {
        bus_ = std::make_unique<dbus::Bus>(loop_);
        bus_->OnLost([this](const dbus::Error& error) {
            Fail(texts::BusTornOff(error.what()));
        });
        ownerChanged_ = bus_->MatchSignal(
            BusName, "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameOwnerChanged",
            [this](sd_bus_message* signal) {
                const char* name = nullptr;
                const char* before = nullptr;
                const char* after = nullptr;
                if (!mutter::From(signal, BusName) ||
                    sd_bus_message_read(signal, "sss", &name, &before, &after) < 0 ||
                    std::strcmp(name, mutter::Service) != 0) {
                    return;
                }
                if (*after == '\0' || (!owner_.empty() && owner_ != after)) {
                    Fail(texts::MutterGone);
                }
            });
        auto call = bus_->MethodCall(mutter::Service, mutter::RootPath, "org.freedesktop.DBus.Properties", "Get");
        dbus::Check(sd_bus_message_append(call.get(), "ss", mutter::RootInterface, "Version"),
                    texts::AskingForVersion);
        pending_ = bus_->Call(std::move(call), patience_, [this](const dbus::Reply& reply) {
            if (failure_.Failed()) {
                return;
            }
            try {
                if (const auto& failure = reply.Failure()) {
                    throw *failure;
                }
                Version(reply.Message());
            } catch (const dbus::Error& error) {
                Fail(texts::NoCastAt("Version", mutter::Described(error)));
            } catch (const StreamError& error) {
                Fail(texts::CastUnfit(error.what()));
            }
        });
    } catch (const dbus::Error& error) {
        Fail(texts::NoCast(mutter::Described(error)));
    }
}

// The casts end before the bus they are on.
MutterScreenCast::~MutterScreenCast() {
    answer_.reset();
    settled_.reset();
    casts_.clear();
}

std::vector<mask::Box> MutterScreenCast::Areas() const {
    std::vector<mask::Box> areas;
    for (const auto& cast : casts_) {
        areas.push_back(cast->Stream->Area());
    }
    return areas;
}

void MutterScreenCast::Version(sd_bus_message* reply) {
    // The bus names the unique name that owns the service as the reply's
    // sender: Mutter's signals come from it.
    const char* owner = sd_bus_message_get_sender(reply);
    if (owner == nullptr || *owner != ':') {
        throw StreamError(texts::VersionFromNoOne);
    }
    mutter::Expect(reply, "v", "Version");
    char type = 0;
    const char* contents = nullptr;
    dbus::Check(sd_bus_message_peek_type(reply, &type, &contents), texts::ReadingVersion);
    if (contents == nullptr || std::strcmp(contents, "i") != 0) {
        throw StreamError(texts::NotAsExpected("Version", contents != nullptr ? contents : "", "i"));
    }
    std::int32_t version = 0;
    dbus::Check(sd_bus_message_read(reply, "v", "i", &version), texts::ReadingVersion);
    if (version < OldestVersion) {
        throw StreamError(texts::VersionTooOld(version, OldestVersion));
    }
    owner_ = owner;
    if (asked_ && !asked_->Empty()) {
        Follow(*asked_);
    }
}

void MutterScreenCast::Request(const mask::Box& box) {
    if (failure_.Failed()) {
        return;
    }
    // The pixels outside the monitor are not cast: none are read there.
    const mask::Box inside = box.Intersected(monitor_);
    asked_ = inside;
    if (inside.Empty()) {
        answer_ = loop_.After(std::chrono::milliseconds(0), [this] { Answer(); });
        return;
    }
    step_ = lastAsked_ ? StepBetween(*lastAsked_, inside) : Step{};
    lastAsked_ = inside;
    if (!owner_.empty()) {
        Follow(inside);
    }
    if (!answer_ && Holding(inside) != nullptr) {
        answer_ = loop_.After(std::chrono::milliseconds(0), [this] { Answer(); });
    }
}

void MutterScreenCast::Follow(const mask::Box& box) {
    const mask::Box needed = Needed(box, step_, monitor_);
    if (std::any_of(casts_.begin(), casts_.end(),
                    [&](const auto& cast) { return Holds(cast->Stream->Area(), needed); })) {
        return;
    }
    auto cast = std::make_unique<Cast>();
    Cast& made = *cast;
    cast->Stream = std::make_unique<AreaCast>(loop_, *bus_, owner_, AreaAround(box, step_, monitor_), patience_,
                                              AreaCastEvents{
                                                  .Framed = [this, &made] { Framed(made); },
                                                  .Failed = [this](const std::string& reason) { Fail(reason); },
                                              });
    casts_.push_back(std::move(cast));
}

void MutterScreenCast::Framed(Cast& cast) {
    if (failure_.Failed()) {
        return;
    }
    const std::optional<Frame> frame = cast.Stream->Latest();
    if (!frame) {
        return;
    }
    const mask::Box changed = cast.Changes.Compare(*frame, cast.Stream->Area());
    if (asked_ && !answer_ && Holds(cast.Stream->Area(), *asked_)) {
        answer_ = loop_.After(std::chrono::milliseconds(0), [this] { Answer(); });
    }
    if (!changed.Empty()) {
        settling_ = settling_.United(changed);
        settled_ = loop_.After(SettledAfter, [this] {
            settled_.reset();
            events_.Changed(std::exchange(settling_, {}));
        });
        events_.Changed(changed);
    }
}

MutterScreenCast::Cast* MutterScreenCast::Holding(const mask::Box& box) {
    for (auto cast = casts_.rbegin(); cast != casts_.rend(); ++cast) {
        if (Holds((*cast)->Stream->Area(), box) && (*cast)->Stream->Latest()) {
            return cast->get();
        }
    }
    return nullptr;
}

void MutterScreenCast::Answer() {
    answer_.reset();
    if (!asked_ || failure_.Failed()) {
        return;
    }
    if (asked_->Empty()) {
        const mask::Box none = *std::exchange(asked_, std::nullopt);
        events_.Arrived({none, {}});
        return;
    }
    Cast* from = Holding(*asked_);
    // Else the cast that holds it has yet to bring its first frame.
    if (from == nullptr) {
        return;
    }
    const mask::Box box = *std::exchange(asked_, std::nullopt);
    const BoxPixels pixels = CopyBox(*from->Stream->Latest(), from->Stream->Area(), box, store_);
    NoteRead(box, pixels);
    Settle(box, *from);
    // Told last: the owner may ask again or end the reader from within.
    events_.Arrived({pixels.Area, pixels.Pixels});
}

void MutterScreenCast::Settle(const mask::Box& box, Cast& from) {
    for (const auto& cast : casts_) {
        // The disc's place before it moved on, and the box itself, which
        // the cast that answered it takes. A place the box was read over
        // stays: a disc left standing there may still be seen.
        std::erase_if(cast->Places, [&](const mask::Box& place) {
            return place == box || (place == lastAnswered_ && !place.Intersected(box).Empty());
        });
        if (cast.get() != &from) {
            // A place the newer cast holds too is its to keep.
            std::erase_if(cast->Places, [&](const mask::Box& place) {
                if (!Holds(from.Stream->Area(), place)) {
                    return false;
                }
                from.Places.push_back(place);
                return true;
            });
        }
    }
    from.Places.push_back(box);
    lastAnswered_ = box;
    // A cast no place needs goes, unless it is one a box to come needs.
    const mask::Box needed = Needed(box, step_, monitor_);
    std::erase_if(casts_, [&](const auto& cast) {
        return cast.get() != &from && cast->Places.empty() && !Holds(cast->Stream->Area(), needed);
    });
}

void MutterScreenCast::NoteRead(const mask::Box& box, const BoxPixels& pixels) {
    for (const auto& cast : casts_) {
        const std::optional<Frame> frame = cast->Stream->Latest();
        if (!frame || !Holds(cast->Stream->Area(), box)) {
            continue;
        }
        const mask::Box source = overlay::ScaledBox(box, cast->Stream->Area(), frame->Width, frame->Height);
        if (source.Width() != pixels.Pixels.Width || source.Height() != pixels.Pixels.Height) {
            continue;
        }
        ReadPixels read{source, {}};
        read.Pixels.reserve(static_cast<std::size_t>(source.Width()) * static_cast<std::size_t>(source.Height()));
        for (int y = 0; y < pixels.Pixels.Height; ++y) {
            for (int x = 0; x < pixels.Pixels.Width; ++x) {
                read.Pixels.push_back(pixels.Pixels.At(x, y));
            }
        }
        cast->Changes.Read(std::move(read));
    }
}

void MutterScreenCast::Fail(std::string reason) {
    if (failure_.Fail(std::move(reason))) {
        answer_.reset();
        settled_.reset();
    }
}

bool MutterScreenCastOffered(std::chrono::milliseconds limit) {
    return dbus::ServiceOffered(mutter::Service, mutter::RootPath, mutter::RootInterface, 'i', limit);
}

}  // namespace screencast
