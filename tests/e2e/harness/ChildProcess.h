#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace testing {
class AssertionResult;
}

namespace e2e {

// How a process ended.
struct ExitStatus {
    bool Exited = false;  // by exit(); otherwise killed by Signal
    int Code = 0;
    int Signal = 0;
    bool CoreDumped = false;
};

std::string Describe(const ExitStatus& status);
// Success when the process exited by itself with the code; the failure says
// how it ended instead.
::testing::AssertionResult ExitedWith(int code, const ExitStatus& status);

// What a child is started with, beyond the parent's environment.
struct ChildOptions {
    std::vector<std::string> Set;    // NAME=value
    std::vector<std::string> Unset;  // NAME
    int InheritedFd = -1;            // one more descriptor the child keeps open
};

// A process started from an argument vector, in a process group of its own so
// that helpers it starts go with it. Its stderr is kept in memory for the test
// to read. The destructor kills whatever is still running, and so does the
// end of the test's process, however it ends.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& argv, const ChildOptions& options = {});
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    pid_t Pid() const { return pid_; }
    bool Running();
    // Null when the process is still running after the timeout.
    std::optional<ExitStatus> WaitFor(std::chrono::milliseconds timeout);
    void Kill(int signal);
    // Everything the process wrote to stderr so far.
    std::string StandardError() const;

private:
    void End();

    pid_t pid_ = -1;
    pid_t watcher_ = -1;
    int lifeline_ = -1;
    int stderrFile_ = -1;
    std::optional<ExitStatus> status_;
};

// Runs a command to its end, with stdin fed from input; throws when it cannot
// start, times out or fails.
void RunCommand(const std::vector<std::string>& argv, const ChildOptions& options, const std::string& input = "");

}  // namespace e2e
