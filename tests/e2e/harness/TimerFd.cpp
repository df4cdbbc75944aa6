/*
 * Finds a process's timerfd by walking its descriptors under /proc, then reads one named line of
 * the matching fdinfo file.
 */
#include "harness/TimerFd.h"

#include <filesystem>
#include <fstream>

namespace e2e {

std::optional<std::string> TimerFdField(pid_t pid, const std::string& field) {
    const std::filesystem::path process = "/proc/" + std::to_string(pid);
    const std::string prefix = field + ":";
    for (const auto& entry : std::filesystem::directory_iterator(process / "fd")) {
        // A descriptor may be closed after it was listed; with the error code that gives an empty
        // path, which is passed over, instead of an exception.
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error).string() != "anon_inode:[timerfd]") {
            continue;
        }
        std::ifstream info(process / "fdinfo" / entry.path().filename());
        for (std::string line; std::getline(info, line);) {
            if (line.rfind(prefix, 0) == 0) {
                return line.substr(prefix.size());
            }
        }
    }
    return std::nullopt;
}

}  // namespace e2e
