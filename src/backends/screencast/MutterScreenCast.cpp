#include "backends/screencast/MutterScreenCast.h"

#include <cstring>
#include <utility>

#include "backends/dbus/Error.h"
#include "backends/dbus/ServiceOffered.h"
#include "backends/screencast/StreamError.h"
#include "backends/screencast/Texts.h"

namespace screencast {
namespace {

constexpr const char* Service = "org.gnome.Mutter.ScreenCast";
constexpr const char* RootPath = "/org/gnome/Mutter/ScreenCast";
constexpr const char* RootInterface = "org.gnome.Mutter.ScreenCast";
constexpr const char* SessionInterface = "org.gnome.Mutter.ScreenCast.Session";
constexpr const char* StreamInterface = "org.gnome.Mutter.ScreenCast.Stream";
// The bus's own name, which no client can take.
constexpr const char* BusName = "org.freedesktop.DBus";
// Mutter's cursor modes: 0 leaves the pointer out of the frames, as it is
// drawn above the disc, not beneath it.
constexpr std::uint32_t CursorHidden = 0;

std::string Signature(sd_bus_message* message) {
    const char* signature = sd_bus_message_get_signature(message, 1);
    return signature != nullptr ? signature : "";
}

// Throws where the answer's body is not of the signature this reader knows.
void Expect(sd_bus_message* message, const char* signature, const char* what) {
    if (Signature(message) != signature) {
        throw StreamError(texts::NotAsExpected(what, Signature(message), signature));
    }
}

std::string Described(const dbus::Error& error) {
    if (error.Name() == "org.freedesktop.DBus.Error.ServiceUnknown" ||
        error.Name() == "org.freedesktop.DBus.Error.NameHasNoOwner") {
        return texts::MissingOnBus(Service);
    }
    return error.Message().empty() ? error.Name() : error.Message();
}

// Any client may send a signal straight to the program; one counts only from
// the sender it belongs to.
bool From(sd_bus_message* signal, const std::string& sender) {
    const char* from = sd_bus_message_get_sender(signal);
    return from != nullptr && from == sender;
}

std::string Seconds(std::chrono::milliseconds time) {
    const auto tenths = (time.count() + 50) / 100;
    return std::to_string(tenths / 10) + (tenths % 10 != 0 ? "," + std::to_string(tenths % 10) : "") + " s";
}

std::string ReadPath(sd_bus_message* message) {
    const char* path = nullptr;
    dbus::Check(sd_bus_message_read(message, "o", &path), texts::ReadingPath);
    return path;
}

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
                if (!From(signal, BusName) || sd_bus_message_read(signal, "sss", &name, &before, &after) < 0 ||
                    std::strcmp(name, Service) != 0) {
                    return;
                }
                if (*after == '\0' || (!owner_.empty() && owner_ != after)) {
                    Fail(texts::MutterGone);
                }
            });
        auto call = MethodCall(RootPath, "org.freedesktop.DBus.Properties", "Get");
        dbus::Check(sd_bus_message_append(call.get(), "ss", RootInterface, "Version"), texts::AskingForVersion);
        Call("Version", std::move(call), &MutterScreenCast::Version);
    } catch (const dbus::Error& error) {
        Fail(texts::NoCast(Described(error)));
    }
}

MutterScreenCast::~MutterScreenCast() {
    stream_.reset();
    // The cast ends with the session; a bus connection that closes would end
    // it too, and nothing waits for Mutter's answer.
    if (bus_ && !session_.empty()) {
        sd_bus_message* stop = nullptr;
        if (sd_bus_message_new_method_call(bus_->Raw(), &stop, Service, session_.c_str(), SessionInterface, "Stop") >=
            0) {
            sd_bus_message_set_expect_reply(stop, 0);
            sd_bus_send(bus_->Raw(), stop, nullptr);
            sd_bus_message_unref(stop);
        }
    }
}

dbus::MessagePtr MutterScreenCast::MethodCall(const char* path, const char* interface, const char* member) {
    return bus_->MethodCall(Service, path, interface, member);
}

void MutterScreenCast::Call(const char* member, dbus::MessagePtr call, void (MutterScreenCast::*next)(sd_bus_message*)) {
    pending_ = bus_->Call(std::move(call), patience_, [this, member, next](const dbus::Reply& reply) {
        if (failure_.Failed()) {
            return;
        }
        try {
            if (const auto& failure = reply.Failure()) {
                throw *failure;
            }
            (this->*next)(reply.Message());
        } catch (const dbus::Error& error) {
            Fail(texts::NoCastAt(member, Described(error)));
        } catch (const StreamError& error) {
            Fail(texts::CastUnfit(error.what()));
        }
    });
}

void MutterScreenCast::Version(sd_bus_message* reply) {
    // The bus names the unique name that owns the service as the reply's
    // sender: Mutter's signals come from it.
    const char* owner = sd_bus_message_get_sender(reply);
    if (owner == nullptr || *owner != ':') {
        throw StreamError(texts::VersionFromNoOne);
    }
    owner_ = owner;
    Expect(reply, "v", "Version");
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
    auto call = MethodCall(RootPath, RootInterface, "CreateSession");
    dbus::Check(sd_bus_message_append(call.get(), "a{sv}", 0), texts::AskingForSession);
    Call("CreateSession", std::move(call), &MutterScreenCast::SessionCreated);
}

void MutterScreenCast::SessionCreated(sd_bus_message* reply) {
    Expect(reply, "o", "CreateSession");
    session_ = ReadPath(reply);
    closed_ = bus_->MatchSignal(owner_.c_str(), session_.c_str(), SessionInterface, "Closed",
                                [this](sd_bus_message* signal) {
                                    if (From(signal, owner_)) {
                                        Fail(texts::CastEnded);
                                    }
                                });
    auto call = MethodCall(session_.c_str(), SessionInterface, "RecordArea");
    dbus::Check(sd_bus_message_append(call.get(), "iiiia{sv}", monitor_.Left, monitor_.Top, monitor_.Width(),
                                      monitor_.Height(), 1, "cursor-mode", "u", CursorHidden),
                texts::AskingForArea);
    Call("RecordArea", std::move(call), &MutterScreenCast::AreaRecorded);
}

void MutterScreenCast::AreaRecorded(sd_bus_message* reply) {
    Expect(reply, "o", "RecordArea");
    castStream_ = ReadPath(reply);
    // Listened for before Start: the bus takes the match before it passes
    // the call on, so the signal cannot come first.
    streamAdded_ = bus_->MatchSignal(owner_.c_str(), castStream_.c_str(), StreamInterface, "PipeWireStreamAdded",
                                     [this](sd_bus_message* signal) {
                                         if (From(signal, owner_)) {
                                             StreamAdded(signal);
                                         }
                                     });
    Call("Start", MethodCall(session_.c_str(), SessionInterface, "Start"), &MutterScreenCast::Started);
}

void MutterScreenCast::Started(sd_bus_message* reply) {
    Expect(reply, "", "Start");
    if (!stream_) {
        waiting_ = loop_.After(patience_, [this] {
            Fail(texts::NoStreamNamed(Seconds(patience_)));
        });
    }
}

void MutterScreenCast::StreamAdded(sd_bus_message* signal) {
    if (failure_.Failed() || stream_) {
        return;
    }
    std::uint32_t node = 0;
    if (Signature(signal) != "u" || sd_bus_message_read(signal, "u", &node) < 0) {
        Fail(texts::StreamNamedAs(Signature(signal)));
        return;
    }
    stream_ = std::make_unique<PipeWireStream>(loop_, node, StreamHandlers{
        .FrameArrived =
            [this] {
                waiting_.reset();
                if (wanted_) {
                    Answer();
                }
            },
        .Failed = [this](const std::string& reason) { Fail(reason); },
    });
    waiting_ = loop_.After(patience_, [this] {
        Fail(texts::NoFrameWithin(Seconds(patience_)));
    });
}

void MutterScreenCast::Request(const mask::Box& box) {
    wanted_ = box;
    // Before the first frame, the first answers as it comes.
    if (!answer_ && !failure_.Failed() && stream_ && stream_->Latest()) {
        answer_ = loop_.After(std::chrono::milliseconds(0), [this] { Answer(); });
    }
}

void MutterScreenCast::Answer() {
    const std::optional<Frame> frame = stream_->Latest();
    if (!frame || !wanted_) {
        return;
    }
    const BoxPixels pixels = CopyBox(*frame, monitor_, *wanted_, store_);
    wanted_.reset();
    answer_.reset();
    // Told last: the owner may ask again or end the reader from within.
    events_.Arrived({pixels.Area, pixels.Pixels});
}

void MutterScreenCast::Fail(std::string reason) {
    if (failure_.Fail(std::move(reason))) {
        answer_.reset();
        waiting_.reset();
    }
}

bool MutterScreenCastOffered(std::chrono::milliseconds limit) {
    return dbus::ServiceOffered(Service, RootPath, RootInterface, 'i', limit);
}

}  // namespace screencast
