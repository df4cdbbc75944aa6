/*
 * Starts a command in its own process group, with its standard error kept in a memory file, and
 * sees to it that the group dies with the object or with the test process. The constructor forks
 * twice, once for the command and once for a watcher that waits on a pipe held open by this
 * process. status_ stays empty until the command is reaped, in WaitFor or End, and the other
 * methods check it so as not to wait for the same process twice. RunCommand uses the class for a
 * command that must succeed within a time limit.
 */
#include "harness/ChildProcess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <system_error>

#include "harness/Eventually.h"

namespace e2e {
namespace {

[[noreturn]] void ThrowErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// Splits waitpid's packed value. On Linux 256 gives Exited with Code 1, and 9 gives Signal 9 with
// Exited left as it was.
ExitStatus Decode(int waitStatus) {
    ExitStatus status;
    if (WIFEXITED(waitStatus)) {
        status.Exited = true;
        status.Code = WEXITSTATUS(waitStatus);
    } else if (WIFSIGNALED(waitStatus)) {
        status.Signal = WTERMSIG(waitStatus);
        status.CoreDumped = WCOREDUMP(waitStatus);
    }
    return status;
}

// For messages only: words are not quoted, so {"sh", "-c", "a b"} reads as sh -c a b.
std::string Joined(const std::vector<std::string>& argv) {
    std::string text;
    for (const auto& word : argv) {
        text += (text.empty() ? "" : " ") + word;
    }
    return text;
}

}  // namespace

std::string Describe(const ExitStatus& status) {
    if (status.Exited) {
        return "exit status " + std::to_string(status.Code);
    }
    return "signal " + std::to_string(status.Signal) + (status.CoreDumped ? " (core dumped)" : "");
}

::testing::AssertionResult ExitedWith(int code, const ExitStatus& status) {
    // Exited is checked as well, so death by a signal does not pass for exit status 0.
    if (status.Exited && status.Code == code) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "ended by " << Describe(status) << ", not exit status " << code;
}

// A command that cannot be executed does not make this throw: it shows as exit status 127, with a
// line in StandardError.
ChildProcess::ChildProcess(const std::vector<std::string>& argv, const ChildOptions& options) {
    if (argv.empty()) {
        throw std::invalid_argument("no command to start");
    }
    // A file, unlike a pipe, needs nobody to drain it, so the child cannot block on a long error
    // output.
    stderrFile_ = memfd_create("stderr", MFD_CLOEXEC);
    if (stderrFile_ < 0) {
        ThrowErrno("memfd_create");
    }
    // Everything the child needs is prepared before fork, so that between fork
    // and exec it only makes system calls.
    std::vector<char*> args;
    for (const auto& word : argv) {
        args.push_back(const_cast<char*>(word.c_str()));
    }
    args.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string assignment = *entry;
        const std::string name = assignment.substr(0, assignment.find('='));
        // Serves both lists, bare names and assignments. For PATH it matches "PATH" and
        // "PATH=/bin", but not "PATHS=x".
        const auto named = [&](const std::string& other) {
            return other == name || other.rfind(name + "=", 0) == 0;
        };
        if (std::none_of(options.Unset.begin(), options.Unset.end(), named) &&
            std::none_of(options.Set.begin(), options.Set.end(), named)) {
            environment.push_back(assignment);
        }
    }
    environment.insert(environment.end(), options.Set.begin(), options.Set.end());
    std::vector<char*> envp;
    // Pointers are taken once the list is complete, since adding to it could move the strings.
    for (auto& assignment : environment) {
        envp.push_back(assignment.data());
    }
    envp.push_back(nullptr);
    const std::string cannotStart = "cannot start " + argv[0] + "\n";
    int lifeline[2];
    // Close-on-exec keeps the command from holding the write end, which would keep the pipe open
    // after this process ends.
    if (pipe2(lifeline, O_CLOEXEC) != 0) {
        ThrowErrno("pipe2");
    }

    pid_ = fork();
    if (pid_ < 0) {
        close(lifeline[0]);
        close(lifeline[1]);
        ThrowErrno("fork");
    }
    if (pid_ == 0) {
        setpgid(0, 0);
        // The copy made by dup2 does not carry the close-on-exec flag, so it survives exec.
        dup2(stderrFile_, STDERR_FILENO);
        const int devNull = open("/dev/null", O_RDONLY);
        dup2(devNull, STDIN_FILENO);
        if (options.InheritedFd >= 0) {
            // Clears close-on-exec in the child alone; in this process the flag stays as it was.
            fcntl(options.InheritedFd, F_SETFD, 0);
        }
        // Returns only on failure. The command is looked up in this process's PATH, not in one
        // given through options.Set.
        execvpe(args[0], args.data(), envp.data());
        [[maybe_unused]] const auto written = write(STDERR_FILENO, cannotStart.data(), cannotStart.size());
        // _exit skips the exit handlers and stream buffers copied from the test process.
        _exit(127);
    }
    // Parent and child both set the group, since either may run first and the group must exist
    // before the watcher joins it or a signal is sent to it.
    setpgid(pid_, pid_);

    // A test that is killed or crashes runs no destructor, and what it started
    // would run on, holding display numbers and cores. A watcher in the
    // child's process group waits on a pipe only this process writes to, which
    // closes when it ends however it ends; then the watcher kills the group,
    // with the helpers the child started and those started through wrappers
    // (dbus-run-session, sh), and itself. A parent-death signal would not do:
    // the child's children do not inherit it, and the child loses it when it
    // changes its user (setpriv).
    watcher_ = fork();
    if (watcher_ == 0) {
        setpgid(0, pid_);
        // Closes all but the pipe's read end: with 7 kept, 0 to 6 and 8 upwards. The watcher's own
        // copy of the write end would keep the read from ending, and a copy of RunCommand's input
        // pipe would keep that input open. At 0, kept - 1 would wrap round, hence the test.
        const auto kept = static_cast<unsigned>(lifeline[0]);
        if (kept > 0) {
            close_range(0, kept - 1, 0);
        }
        close_range(kept + 1, ~0U, 0);
        char byte = 0;
        // Nothing is written to the pipe, so the read returns when the last write end closes; a
        // signal just restarts it.
        while (read(lifeline[0], &byte, 1) < 0 && errno == EINTR) {
        }
        kill(-pid_, SIGKILL);
        _exit(0);
    }
    close(lifeline[0]);
    lifeline_ = lifeline[1];
    if (watcher_ < 0) {
        const int error = errno;
        // The destructor does not run when the constructor throws, so the child is ended here.
        // End's own calls may change errno, so it is saved around them.
        End();
        errno = error;
        ThrowErrno("fork");
    }
    setpgid(watcher_, pid_);
}

ChildProcess::~ChildProcess() {
    End();
}

void ChildProcess::End() {
    if (!status_) {
        kill(-pid_, SIGKILL);
        // Reaches the child even if it has left its group.
        kill(pid_, SIGKILL);
        int waitStatus = 0;
        waitpid(pid_, &waitStatus, 0);
        status_ = Decode(waitStatus);
    }
    if (watcher_ > 0) {
        // Ended before the lifeline closes, so that it does not wake and signal the group's number
        // again. Waiting for it leaves no zombie.
        kill(watcher_, SIGKILL);
        waitpid(watcher_, nullptr, 0);
        watcher_ = -1;
    }
    close(lifeline_);
    lifeline_ = -1;
    close(stderrFile_);
    stderrFile_ = -1;
}

bool ChildProcess::Running() {
    // A poll with a side effect: if the child has ended, this reaps it and stores its status.
    return !WaitFor(std::chrono::milliseconds(0));
}

// Returns an empty value when the time runs out, and the child runs on. Once the child is reaped,
// later calls give the stored status.
std::optional<ExitStatus> ChildProcess::WaitFor(std::chrono::milliseconds timeout) {
    const auto ended = [&] {
        if (status_) {
            return true;
        }
        int waitStatus = 0;
        // With WNOHANG the result is 0 while the child still runs.
        const pid_t result = waitpid(pid_, &waitStatus, WNOHANG);
        if (result < 0) {
            ThrowErrno("waitpid");
        }
        if (result == pid_) {
            status_ = Decode(waitStatus);
            // Helpers the process left behind go with it, and its watcher.
            kill(-pid_, SIGKILL);
        }
        return status_.has_value();
    };
    Eventually(ended, timeout, std::chrono::milliseconds(2));
    return status_;
}

void ChildProcess::Kill(int signal) {
    // Signals the child alone, not its group, and does nothing once it is reaped, when its number
    // may belong to another process.
    if (!status_ && kill(pid_, signal) != 0) {
        ThrowErrno("kill");
    }
}

std::string ChildProcess::StandardError() const {
    std::string text;
    char buffer[4096];
    off_t offset = 0;
    for (;;) {
        // The child's descriptor shares this file's position. pread leaves that position alone, so
        // reading while the child runs does not move where it writes next.
        const ssize_t count = pread(stderrFile_, buffer, sizeof buffer, offset);
        if (count < 0) {
            ThrowErrno("reading stderr");
        }
        if (count == 0) {
            return text;
        }
        text.append(buffer, static_cast<std::size_t>(count));
        offset += count;
    }
}

// Blocks until the command ends and throws, with its error output, unless it exits with 0. Without
// input, the command reads from /dev/null.
void RunCommand(const std::vector<std::string>& argv, const ChildOptions& options, const std::string& input) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        ThrowErrno("pipe");
    }
    ChildOptions withInput = options;
    std::vector<std::string> command = argv;
    if (!input.empty()) {
        // The command reads its input from the inherited pipe.
        withInput.InheritedFd = pipeFds[0];
        // ChildProcess puts /dev/null on standard input, so a shell redirects it and then becomes
        // the command. For {"cat", "-n"} and descriptor 5 it runs exec cat -n <&5, with $0 as cat
        // and $@ as -n; words pass through unsplit.
        command = {"sh", "-c", "exec \"$0\" \"$@\" <&" + std::to_string(pipeFds[0])};
        command.insert(command.end(), argv.begin(), argv.end());
    }
    ChildProcess child(command, withInput);
    close(pipeFds[0]);
    [[maybe_unused]] const auto written = write(pipeFds[1], input.data(), input.size());
    // Ends the command's input. This has to come before the wait, or a command that reads to the
    // end would run into the time limit.
    close(pipeFds[1]);
    const auto status = child.WaitFor(std::chrono::seconds(20));
    // After a timeout the command is still running; the child's destructor kills it as the
    // exception leaves.
    if (!status || !status->Exited || status->Code != 0) {
        throw std::runtime_error(Joined(argv) + " failed: " + (status ? Describe(*status) : "timed out") + "\n" +
                                 child.StandardError());
    }
}

}  // namespace e2e
