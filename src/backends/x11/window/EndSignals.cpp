/*
 * Turns the ending signals into events of FLTK's loop: the constructor blocks them, opens a
 * signalfd on the same set and registers it, and Arrived then runs the action.
 */
#include "backends/x11/window/EndSignals.h"

#include <FL/Fl.H>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "backends/x11/Texts.h"
#include "platform/SysUtils.h"

namespace x11 {

EndSignals::EndSignals(std::function<void()> action) : action_(std::move(action)) {
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGHUP);
    // Blocking comes first, since a signal still unblocked would take its default action and kill
    // the process.
    sigprocmask(SIG_BLOCK, &ending, nullptr);
    fd_ = signalfd(-1, &ending, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd_ < 0) {
        throw platform::Exception(texts::CannotWatchSignals + std::string(std::strerror(errno)));
    }
    Fl::add_fd(fd_, FL_READ, Arrived, this);
}

EndSignals::~EndSignals() {
    Fl::remove_fd(fd_);
    close(fd_);
}

void EndSignals::Arrived(int fd, void* self) {
    signalfd_siginfo signal{};
    // Drains the non-blocking descriptor; the read that finds it empty returns -1 and ends the
    // loop.
    while (read(fd, &signal, sizeof signal) == sizeof signal) {
        static_cast<EndSignals*>(self)->action_();
    }
}

}  // namespace x11
