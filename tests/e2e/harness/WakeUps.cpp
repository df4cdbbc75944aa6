/*
 * Finds the process behind a session's window through an X property, and reads from /proc how
 * often its main thread gave up the processor.
 */
#include "harness/WakeUps.h"

#include <fstream>
#include <stdexcept>
#include <string>

#include "harness/Windows.h"

namespace e2e {

pid_t WindowProcess(const StreicherSession& session) {
    const auto pid = LongProperty(session.X(), session.MainWindow(), "_NET_WM_PID");
    if (!pid || pid->size() != 1) {
        throw std::runtime_error("the window names no process (_NET_WM_PID)");
    }
    return static_cast<pid_t>(pid->front());
}

long MainThreadWakeUps(pid_t process) {
    // The main thread's ID is the process's.
    const std::string path = "/proc/" + std::to_string(process) + "/task/" + std::to_string(process) + "/status";
    std::ifstream status(path);
    const std::string field = "voluntary_ctxt_switches:";
    for (std::string line; std::getline(status, line);) {
        // Matching at the line's start passes over nonvoluntary_ctxt_switches, which contains the
        // same text. stol skips the tab before the number.
        if (line.starts_with(field)) {
            return std::stol(line.substr(field.size()));
        }
    }
    throw std::runtime_error("no voluntary_ctxt_switches in " + path);
}

}  // namespace e2e
