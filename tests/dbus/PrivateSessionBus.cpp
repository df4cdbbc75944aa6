/*
 * Starts a dbus-daemon, reads its address from a pipe and puts it into the environment, where
 * later connections to the session bus find it. The object must therefore exist before anything
 * connects, and its end restores the variable as it was, unset included.
 */
#include "PrivateSessionBus.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

extern char** environ;

PrivateSessionBus::PrivateSessionBus() {
    int address[2];
    if (pipe(address) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const std::string printTo = "--print-address=" + std::to_string(address[1]);
    std::vector<const char*> argv{"dbus-daemon", "--session", "--nofork", "--nopidfile", printTo.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child inherits both ends of the pipe and needs only the one it prints to.
    posix_spawn_file_actions_addclose(&actions, address[0]);
    // It warns where it may not raise its descriptor limit; that is no matter here.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, const_cast<char* const*>(argv.data()),
                                     environ);
    posix_spawn_file_actions_destroy(&actions);
    // With this copy left open, the read below would never see an end if the daemon quit without
    // printing a line.
    close(address[1]);
    if (spawned != 0) {
        close(address[0]);
        throw std::runtime_error("cannot start dbus-daemon");
    }
    char c = 0;
    while (read(address[0], &c, 1) == 1 && c != '\n') {
        address_ += c;
    }
    close(address[0]);
    if (address_.empty()) {
        // A constructor that throws gets no destructor call, so the daemon is ended here.
        Stop();
        throw std::runtime_error("dbus-daemon gave no address");
    }
    if (const char* previous = std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
        hadPrevious_ = true;
        previous_ = previous;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
}

PrivateSessionBus::~PrivateSessionBus() {
    Stop();
    if (hadPrevious_) {
        setenv("DBUS_SESSION_BUS_ADDRESS", previous_.c_str(), 1);
    } else {
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
}

// Waits for the daemon so that no zombie stays, then clears the pid, which makes a second call,
// such as the destructor's, do nothing.
void PrivateSessionBus::Stop() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}
