// The CPU time a process has spent, as the benchmarks measure it.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

// User and system time of a process so far, in milliseconds.
inline double ProcessCpuMs(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command's name, which may hold spaces, in brackets.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    const std::vector<std::string> words((std::istream_iterator<std::string>(fields)),
                                         std::istream_iterator<std::string>());
    const double ticks = std::stod(words.at(11)) + std::stod(words.at(12));
    return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The time all threads of a process have run so far, in milliseconds, from
// the scheduler's own count in nanoseconds: where ProcessCpuMs counts in the
// kernel's clock ticks (10 ms), this tells a tenth of a millisecond a tick
// over a few seconds apart.
inline double ProcessRunMs(pid_t pid) {
    double nanoseconds = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
        std::ifstream schedstat(task.path() / "schedstat");
        double ran = 0;
        if (schedstat >> ran) {
            nanoseconds += ran;
        }
    }
    return nanoseconds / 1e6;
}
