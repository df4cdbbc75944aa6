#pragma once

#include <sys/types.h>

#include "harness/StreicherSession.h"

namespace e2e {

// The process that shows the session's window, as the window names it
// (_NET_WM_PID): under Wine the Windows process, not the launcher started.
pid_t WindowProcess(const StreicherSession& session);

// How often the process's main thread has woken from a wait so far: the
// times it gave up the processor of its own accord, as the kernel counts them.
long MainThreadWakeUps(pid_t process);

}  // namespace e2e
