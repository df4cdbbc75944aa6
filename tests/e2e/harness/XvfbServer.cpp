/*
 * Starts an Xvfb and supplies the watch that ends a server which has stopped answering. The watch
 * has an xcb connection and a thread of its own: it sends one small request, waits for the reply,
 * pauses and asks again. Silence past the limit gets the process killed, while a lost connection
 * or a stop request just ends the thread. A constructor must fill in process_ and displayName_
 * before it calls Watch(), which copies the pid and the name from them.
 */
#include "harness/XvfbServer.h"

#include <poll.h>
#include <signal.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>

#include "harness/XServerStart.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr auto Silence = 10s;

enum class Answer { Given, None, Gone, Stopped };

// One round trip, waited for until the silence has passed.
Answer Ask(xcb_connection_t* connection, const std::stop_token& stop) {
    const auto deadline = std::chrono::steady_clock::now() + Silence;
    // Asked for the round trip alone; what the reply says is thrown away.
    const unsigned int sequence = xcb_get_input_focus(connection).sequence;
    xcb_flush(connection);
    for (;;) {
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        // Polled, because a blocking wait would outlast both the deadline and a stop request. An
        // error reply counts as an answer too, since the server had to be working to send it.
        const bool answered = xcb_poll_for_reply(connection, sequence, &reply, &error) != 0;
        std::free(reply);
        std::free(error);
        // Tested before answered, as the poll also returns nonzero on a broken connection.
        if (xcb_connection_has_error(connection) != 0) {
            return Answer::Gone;
        }
        if (answered) {
            return Answer::Given;
        }
        if (stop.stop_requested()) {
            return Answer::Stopped;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return Answer::None;
        }
        pollfd readable{xcb_get_file_descriptor(connection), POLLIN, 0};
        // Wakes on data or after 50 ms, so a stop request is noticed soon.
        poll(&readable, 1, 50);
    }
}

// A server that went away is no matter of the watch's: its clients hear of it.
void WatchServer(const std::stop_token& stop, xcb_connection_t* connection, pid_t server, const std::string& name) {
    // Guards no data: the condition variable needs a lock to wait with.
    std::mutex mutex;
    std::condition_variable_any pause;
    for (;;) {
        const Answer answer = Ask(connection, stop);
        if (answer == Answer::None) {
            std::fprintf(stderr,
                         "The X server %s answered nothing for %lld s: a client holds it grabbed, or it is stuck. "
                         "It is killed, so that the test ends.\n",
                         name.c_str(), static_cast<long long>(Silence.count()));
            kill(server, SIGKILL);
            return;
        }
        if (answer != Answer::Given) {
            return;
        }
        // A question a second.
        std::unique_lock lock(mutex);
        // A stop request cuts the pause short, so ending the watch does not cost the rest of the
        // second.
        pause.wait_for(lock, stop, 1s, [] { return false; });
    }
}

}  // namespace

XvfbServer::XvfbServer(ScreenSize size, int depth, const std::vector<std::string>& arguments) {
    const std::string screen = std::to_string(size.Width) + "x" + std::to_string(size.Height) + "x" +
                               std::to_string(depth);
    std::vector<std::string> command{"Xvfb", "-noreset", "-nolisten", "tcp", "-screen", "0", screen};
    command.insert(command.end(), arguments.begin(), arguments.end());
    StartedXServer server = StartXServer(command, {}, "Xvfb " + screen);
    process_ = std::move(server.Process);
    displayName_ = server.DisplayName;
    Watch();
}

void XServer::Watch() {
    // Connected now, while no client can hold the server grabbed yet.
    xcb_connection_t* connection = xcb_connect(displayName_.c_str(), nullptr);
    if (const int error = xcb_connection_has_error(connection); error != 0) {
        xcb_disconnect(connection);
        throw std::runtime_error("cannot watch the X server " + displayName_ + ": connection error " +
                                 std::to_string(error));
    }
    // The thread owns the connection from here on and closes it however the watch ends.
    watch_ = std::jthread([connection, server = process_->Pid(), name = displayName_](std::stop_token stop) {
        WatchServer(stop, connection, server, name);
        xcb_disconnect(connection);
    });
}

void XServer::Kill() {
    // Assigning an empty jthread stops and joins the old one, so no watch is left to signal the
    // pid once the process has ended.
    watch_ = {};
    process_->Kill(SIGKILL);
    process_->WaitFor(std::chrono::seconds(5));
}

}  // namespace e2e
