// The CPU time a process has spent, as the benchmarks measure it.
#pragma once

#include <sys/types.h>
#include <unistd.h>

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
