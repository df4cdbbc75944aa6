// The D-Bus client on a session bus of the test's own, with a peer on a
// second connection turned by the same loop.
#include "backends/dbus/Bus.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <utility>

#include "HostileBus.h"
#include "PollLoop.h"
#include "PrivateSessionBus.h"
#include "Thrown.h"
#include "backends/dbus/ServiceOffered.h"

using namespace std::chrono_literals;

namespace {

constexpr const char* PeerName = "org.example.Peer";
constexpr const char* PeerPath = "/org/example/Peer";

int Echo(sd_bus_message* call, void*, sd_bus_error*) {
    const char* text = nullptr;
    const int read = sd_bus_message_read(call, "s", &text);
    return read < 0 ? read : sd_bus_reply_method_return(call, "s", text);
}

int Refuse(sd_bus_message* call, void*, sd_bus_error*) {
    return sd_bus_reply_method_errorf(call, "org.example.Error.Refused", "Not for %s", "you");
}

// Keeps the call unanswered: the caller's time limit has to end it.
int Ignore(sd_bus_message*, void*, sd_bus_error*) { return 1; }

int Emit(sd_bus_message* call, void*, sd_bus_error*) {
    const int emitted =
        sd_bus_emit_signal(sd_bus_message_get_bus(call), PeerPath, PeerName, "Changed", "u", 7u);
    return emitted < 0 ? emitted : sd_bus_reply_method_return(call, "");
}

const sd_bus_vtable PeerTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Echo", "s", "s", Echo, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Refuse", "", "", Refuse, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Ignore", "", "", Ignore, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Emit", "", "", Emit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("Changed", "u", 0),
    SD_BUS_VTABLE_END,
};

class BusTest : public ::testing::Test {
protected:
    void SetUp() override {
        peer_.emplace(loop_);
        sd_bus_slot* table = nullptr;
        ASSERT_GE(sd_bus_add_object_vtable(peer_->Raw(), &table, PeerPath, PeerName, PeerTable, nullptr), 0);
        peerTable_.reset(table);
        bool named = false;
        sd_bus_slot* request = nullptr;
        ASSERT_GE(sd_bus_request_name_async(
                      peer_->Raw(), &request, PeerName, 0,
                      [](sd_bus_message*, void* named, sd_bus_error*) {
                          *static_cast<bool*>(named) = true;
                          return 0;
                      },
                      &named),
                  0);
        dbus::SlotPtr requested(request);
        // The request went out through sd-bus alone; a call through the
        // client's own makes the loop watch the peer's socket.
        dbus::SlotPtr ping = peer_->Call(
            peer_->MethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId"), 5s,
            [](const dbus::Reply&) {});
        ASSERT_TRUE(loop_.TurnUntil([&] { return named; }, 5s));
    }

    // Calls the peer and turns the loop until the answer is in.
    void CallPeer(dbus::Bus& bus, const char* member, std::chrono::milliseconds limit = 5s) {
        dbus::MessagePtr call = bus.MethodCall(PeerName, PeerPath, PeerName, member);
        if (std::string(member) == "Echo") {
            EXPECT_GE(sd_bus_message_append(call.get(), "s", "Hallo"), 0);
        }
        answer_.reset();
        dbus::SlotPtr pending = bus.Call(std::move(call), limit, [this](const dbus::Reply& reply) {
            answer_ = reply.Failure() ? *reply.Failure() : dbus::Error("", Text(reply.Message()));
        });
        EXPECT_FALSE(answer_) << "answered from within the call";
        loop_.TurnUntil([this] { return answer_.has_value(); }, 10s);
    }

    static std::string Text(sd_bus_message* reply) {
        const char* text = "";
        sd_bus_message_read(reply, "s", &text);
        return text;
    }

    PrivateSessionBus session_;
    PollLoop loop_;
    std::optional<dbus::Bus> peer_;
    dbus::SlotPtr peerTable_;
    // The answer: a reply's text as the message of an error without a name.
    std::optional<dbus::Error> answer_;
};

TEST_F(BusTest, ACallIsAnsweredThroughTheLoop) {
    dbus::Bus bus(loop_);
    CallPeer(bus, "Echo");
    ASSERT_TRUE(answer_);
    EXPECT_EQ(answer_->Name(), "");
    EXPECT_EQ(answer_->Message(), "Hallo");
}

TEST_F(BusTest, ErrorsCarryTheirNameAndMessage) {
    dbus::Bus bus(loop_);
    CallPeer(bus, "Refuse");
    ASSERT_TRUE(answer_);
    EXPECT_EQ(answer_->Name(), "org.example.Error.Refused");
    EXPECT_EQ(answer_->Message(), "Not for you");
    EXPECT_STREQ(answer_->what(), "org.example.Error.Refused: Not for you");

    // A name nobody owns: the bus itself answers.
    std::optional<dbus::Error> failure;
    dbus::SlotPtr pending = bus.Call(bus.MethodCall("org.example.Nobody", "/", "org.example.Nobody", "Anything"), 5s,
                                     [&](const dbus::Reply& reply) {
                                         failure = Thrown<dbus::Error>([&] { reply.Message(); });
                                     });
    ASSERT_TRUE(loop_.TurnUntil([&] { return failure.has_value(); }, 5s));
    EXPECT_EQ(failure->Name(), "org.freedesktop.DBus.Error.ServiceUnknown");
}

TEST_F(BusTest, ACallUnansweredEndsAtItsTimeLimit) {
    dbus::Bus bus(loop_);
    const auto start = std::chrono::steady_clock::now();
    CallPeer(bus, "Ignore", 200ms);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(answer_);
    EXPECT_EQ(answer_->Name(), "org.freedesktop.DBus.Error.NoReply");
    EXPECT_GE(took, 200ms);
    EXPECT_LT(took, 2s);
}

TEST_F(BusTest, ADroppedCallIsNeverAnswered) {
    dbus::Bus bus(loop_);
    bool told = false;
    dbus::SlotPtr pending =
        bus.Call(bus.MethodCall(PeerName, PeerPath, PeerName, "Refuse"), 5s, [&](const dbus::Reply&) { told = true; });
    pending.reset();
    // An answered call afterwards shows that the first answer had come too.
    CallPeer(bus, "Echo");
    ASSERT_TRUE(answer_);
    EXPECT_FALSE(told);
}

TEST_F(BusTest, ASignalReachesItsMatchUntilTheMatchIsDropped) {
    dbus::Bus bus(loop_);
    int told = 0;
    std::uint32_t value = 0;
    dbus::SlotPtr match = bus.MatchSignal(PeerName, PeerPath, PeerName, "Changed", [&](sd_bus_message* signal) {
        ++told;
        sd_bus_message_read(signal, "u", &value);
    });
    // The match is installed before the call that makes the signal: the bus
    // handles one connection's messages in order.
    CallPeer(bus, "Emit");
    loop_.TurnUntil([&] { return told > 0; }, 5s);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(value, 7u);

    match.reset();
    CallPeer(bus, "Emit");
    CallPeer(bus, "Echo");
    EXPECT_EQ(told, 1);
}

TEST_F(BusTest, TheBusEndingIsToldOnceAndEndsPendingCalls) {
    dbus::Bus bus(loop_);
    int lost = 0;
    bus.OnLost([&](const dbus::Error&) { ++lost; });
    std::optional<dbus::Error> pendingFailure;
    dbus::SlotPtr pending = bus.Call(bus.MethodCall(PeerName, PeerPath, PeerName, "Ignore"), 30s,
                                     [&](const dbus::Reply& reply) { pendingFailure = reply.Failure(); });
    CallPeer(bus, "Echo");
    session_.Stop();
    ASSERT_TRUE(loop_.TurnUntil([&] { return lost > 0; }, 5s));
    loop_.TurnUntil([] { return false; }, 100ms);
    EXPECT_EQ(lost, 1);
    ASSERT_TRUE(pendingFailure);
    // A call that the bus's end cut off: unanswered to the sd-bus of
    // systemd 252, disconnected to that of systemd 262.
    const std::string failure = pendingFailure->Name();
    EXPECT_TRUE(failure == "org.freedesktop.DBus.Error.NoReply" || failure == "org.freedesktop.DBus.Error.Disconnected")
        << failure;
    // Nothing is left to watch but the peer's connection, which has ended too.
    EXPECT_EQ(loop_.Live(), 0u);
    EXPECT_EQ(Thrown<dbus::Error>([&] {
                  dbus::SlotPtr late = bus.Call(bus.MethodCall(PeerName, PeerPath, PeerName, "Echo"), 1s,
                                                [](const dbus::Reply&) {});
              })->Name(),
              "System.Error.ENOTCONN");
}

TEST_F(BusTest, AHandlersExceptionLeavesThroughTheLoop) {
    dbus::Bus bus(loop_);
    dbus::SlotPtr pending = bus.Call(bus.MethodCall(PeerName, PeerPath, PeerName, "Refuse"), 5s,
                                     [](const dbus::Reply& reply) { reply.Message(); });
    std::optional<dbus::Error> thrown;
    try {
        loop_.TurnUntil([] { return false; }, 2s);
    } catch (const dbus::Error& error) {
        thrown = error;
    }
    ASSERT_TRUE(thrown);
    EXPECT_EQ(thrown->Name(), "org.example.Error.Refused");
}

TEST(BusWithoutSession, NoSessionBusIsAnError) {
    PollLoop loop;
    const char* previous = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string kept = previous != nullptr ? previous : "";
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    const auto failure = Thrown<dbus::Error>([&] { dbus::Bus bus(loop); });
    if (previous != nullptr) {
        setenv("DBUS_SESSION_BUS_ADDRESS", kept.c_str(), 1);
    } else {
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Name(), "org.freedesktop.DBus.Error.FileNotFound");
}

}  // namespace

namespace {

// Whether action ends within limit, run on a thread of its own (which the
// test still waits for where it does not).
template <typename Action>
bool EndsWithin(std::chrono::milliseconds limit, Action&& action) {
    auto done = std::async(std::launch::async, std::forward<Action>(action));
    return done.wait_for(limit) == std::future_status::ready;
}

// A bus that takes the connection and never greets the program: sd-bus's own
// waits for it are 25 s and 90 s, and none of them may hold the program up.
// The bounds are far beyond the limits asked for, and far below sd-bus's.
TEST(BusThatNeverGreets, TheProbeKeepsItsLimitAndTheConnectionIsLostOnceAtItsOwn) {
    struct Case {
        const char* name;
        std::optional<HostileBus::Plays> plays;  // none: a real bus, stopped
    };
    const Case cases[] = {
        {"silent", HostileBus::Plays::Silent},
        {"no Hello", HostileBus::Plays::NoHello},
        {"garbage", HostileBus::Plays::Garbage},
        {"stopped", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<HostileBus> hostile;
        std::optional<PrivateSessionBus> stopped;
        if (c.plays) {
            hostile.emplace(*c.plays);
        } else {
            stopped.emplace();
            kill(stopped->Pid(), SIGSTOP);
        }
        bool offered = true;
        EXPECT_TRUE(EndsWithin(5s, [&] {
            offered = dbus::ServiceOffered("org.example.Peer", "/", "org.example.Peer", 'u', 300ms);
        })) << "the probe waited past its limit";
        EXPECT_FALSE(offered);

        PollLoop loop;
        std::optional<dbus::Bus> bus(std::in_place, loop, 300ms);
        std::vector<std::string> lost;
        bus->OnLost([&](const dbus::Error& error) { lost.push_back(error.what()); });
        dbus::SlotPtr pending = bus->Call(bus->MethodCall("org.example.Peer", "/", "org.example.Peer", "Echo"), 200ms,
                                          [](const dbus::Reply&) {});
        EXPECT_TRUE(loop.TurnUntil([&] { return !lost.empty(); }, 5s));
        loop.TurnUntil([] { return false; }, 100ms);
        ASSERT_EQ(lost.size(), 1u);
        EXPECT_EQ(lost[0].rfind("org.freedesktop.DBus.Error.Timeout: Der Sitzungsbus hat das Programm nicht rechtzeitig begrüßt", 0), 0u)
            << lost[0];
        EXPECT_EQ(loop.Live(), 0u) << "the lost connection is still watched";
        EXPECT_EQ(Thrown<dbus::Error>([&] {
                      dbus::SlotPtr late = bus->Call(bus->MethodCall("org.example.Peer", "/", "org.example.Peer", "Echo"),
                                                     1s, [](const dbus::Reply&) {});
                  })->Name(),
                  "System.Error.ENOTCONN");
        pending.reset();

        // A connection still greeting goes at once too.
        std::optional<dbus::Bus> greeting(std::in_place, loop);
        EXPECT_TRUE(EndsWithin(5s, [&] {
            bus.reset();
            greeting.reset();
        })) << "closing waited for the bus";
        if (stopped) {
            kill(stopped->Pid(), SIGCONT);
        }
    }
}

}  // namespace
