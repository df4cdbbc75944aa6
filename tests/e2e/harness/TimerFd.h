#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace e2e {

// A field of the process's one timerfd as the kernel shows it in fdinfo
// ("ticks", "it_interval", ...): what follows its colon, unparsed; none
// where the process has no timerfd or the field is missing.
std::optional<std::string> TimerFdField(pid_t pid, const std::string& field);

}  // namespace e2e
