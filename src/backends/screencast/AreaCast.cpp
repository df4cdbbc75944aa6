/*
 * Asks Mutter over D-Bus to cast one area of the screen and opens the PipeWire stream it names.
 * CreateSession, RecordArea and Start go out in turn, each from the handler of the answer before
 * it, and a signal brings the stream's node. patience_ limits the waits up to the first frame;
 * failures on the way end in Fail, which reports the first one alone.
 */
#include "backends/screencast/AreaCast.h"

#include <utility>

#include "backends/screencast/MutterService.h"
#include "backends/screencast/StreamError.h"
#include "backends/screencast/Texts.h"

namespace screencast {
namespace {

// Mutter's cursor modes: 0 leaves the pointer out of the frames, as it is
// drawn above the disc, not beneath it.
constexpr std::uint32_t CursorHidden = 0;

}  // namespace

// Only starts the chain; the rest happens in callbacks from the loop. A dbus::Error caught here
// reaches events_.Failed before the constructor returns.
AreaCast::AreaCast(loop::EventLoop& loop, dbus::Bus& bus, std::string owner, const mask::Box& area,
                   std::chrono::milliseconds patience, AreaCastEvents events)
    : loop_(loop), bus_(bus), owner_(std::move(owner)), area_(area), patience_(patience), events_(std::move(events)) {
    try {
        auto call = bus_.MethodCall(mutter::Service, mutter::RootPath, mutter::RootInterface, "CreateSession");
        dbus::Check(sd_bus_message_append(call.get(), "a{sv}", 0), texts::AskingForSession);
        Call("CreateSession", std::move(call), &AreaCast::SessionCreated);
    } catch (const dbus::Error& error) {
        Fail(texts::NoCast(mutter::Described(error)));
    }
}

AreaCast::~AreaCast() {
    stream_.reset();
    // The cast ends with the session; nothing waits for Mutter's answer.
    if (!session_.empty()) {
        sd_bus_message* stop = nullptr;
        // Plain sd-bus calls report errors by return value, so a Stop that cannot be made or sent
        // is let go and nothing is thrown from the destructor.
        if (sd_bus_message_new_method_call(bus_.Raw(), &stop, mutter::Service, session_.c_str(),
                                           mutter::SessionInterface, "Stop") >= 0) {
            sd_bus_message_set_expect_reply(stop, 0);
            sd_bus_send(bus_.Raw(), stop, nullptr);
            sd_bus_message_unref(stop);
        }
    }
}

// pending_ holds one call at a time, which keeps the steps in sequence. The callback keeps member
// as a bare pointer, so it must outlive the call, as string literals do.
void AreaCast::Call(const char* member, dbus::MessagePtr call, void (AreaCast::*next)(sd_bus_message*)) {
    pending_ = bus_.Call(std::move(call), patience_, [this, member, next](const dbus::Reply& reply) {
        if (failed_) {
            return;
        }
        try {
            // Thrown so that an error answer and an error raised in next share the handlers below.
            if (const auto& failure = reply.Failure()) {
                throw *failure;
            }
            (this->*next)(reply.Message());
        } catch (const dbus::Error& error) {
            Fail(texts::NoCastAt(member, mutter::Described(error)));
        } catch (const StreamError& error) {
            Fail(texts::CastUnfit(error.what()));
        }
    });
}

void AreaCast::SessionCreated(sd_bus_message* reply) {
    mutter::Expect(reply, "o", "CreateSession");
    // From here on the destructor has a session to stop.
    session_ = mutter::ReadPath(reply);
    closed_ = bus_.MatchSignal(owner_.c_str(), session_.c_str(), mutter::SessionInterface, "Closed",
                               [this](sd_bus_message* signal) {
                                   if (mutter::From(signal, owner_)) {
                                       Fail(texts::CastEnded);
                                   }
                               });
    auto call = bus_.MethodCall(mutter::Service, session_.c_str(), mutter::SessionInterface, "RecordArea");
    // Mutter takes a position and a size: an area of {100, 50, 400, 250} goes out as 100, 50, 300,
    // 200. The 1 counts the entries of the option dictionary.
    dbus::Check(sd_bus_message_append(call.get(), "iiiia{sv}", area_.Left, area_.Top, area_.Width(), area_.Height(),
                                      1, "cursor-mode", "u", CursorHidden),
                texts::AskingForArea);
    Call("RecordArea", std::move(call), &AreaCast::AreaRecorded);
}

void AreaCast::AreaRecorded(sd_bus_message* reply) {
    mutter::Expect(reply, "o", "RecordArea");
    castStream_ = mutter::ReadPath(reply);
    // Listened for before Start: the bus takes the match before it passes
    // the call on, so the signal cannot come first.
    streamAdded_ = bus_.MatchSignal(owner_.c_str(), castStream_.c_str(), mutter::StreamInterface,
                                    "PipeWireStreamAdded", [this](sd_bus_message* signal) {
                                        if (mutter::From(signal, owner_)) {
                                            StreamAdded(signal);
                                        }
                                    });
    Call("Start", bus_.MethodCall(mutter::Service, session_.c_str(), mutter::SessionInterface, "Start"),
         &AreaCast::Started);
}

void AreaCast::Started(sd_bus_message* reply) {
    mutter::Expect(reply, "", "Start");
    // The signal may come before this answer. StreamAdded has then already set waiting_ for the
    // first frame, and that timer must not be replaced.
    if (!stream_) {
        waiting_ = loop_.After(patience_, [this] {
            Fail(texts::NoStreamNamed(mutter::Seconds(patience_)));
        });
    }
}

void AreaCast::StreamAdded(sd_bus_message* signal) {
    // The first stream named is kept; a repeated signal changes nothing.
    if (failed_ || stream_) {
        return;
    }
    std::uint32_t node = 0;
    if (mutter::Signature(signal) != "u" || sd_bus_message_read(signal, "u", &node) < 0) {
        Fail(texts::StreamNamedAs(mutter::Signature(signal)));
        return;
    }
    stream_ = std::make_unique<PipeWireStream>(loop_, node, StreamHandlers{
        .FrameArrived =
            [this] {
                // Once a frame has come no timer runs, so a long gap between later frames is no
                // failure.
                waiting_.reset();
                events_.Framed();
            },
        .Failed = [this](const std::string& reason) { Fail(reason); },
    });
    // Replaces the timer set in Started, so the first frame gets the full patience anew: with 5
    // seconds, a stream named after 4 has until 9.
    waiting_ = loop_.After(patience_, [this] {
        Fail(texts::NoFrameWithin(mutter::Seconds(patience_)));
    });
}

// reason is a copy, so it outlasts the timer callback that waiting_.reset() may let go. failed_ is
// set before the owner hears of it, so a call back into Fail does nothing.
void AreaCast::Fail(std::string reason) {
    if (!failed_) {
        failed_ = true;
        waiting_.reset();
        events_.Failed(reason);
    }
}

}  // namespace screencast
