#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "harness/ChildProcess.h"

namespace e2e {

// An X server started on a free display number above those compositors pick
// for their own Xwayland, ready once it tells so through -displayfd.
struct StartedXServer {
    std::unique_ptr<ChildProcess> Process;
    std::string DisplayName;  // ":N"
};

// argv is the server's command without a display or -displayfd; throws when
// it does not come up. What names the server in the error messages: e.g. "Xvfb 640x480x24".
StartedXServer StartXServer(const std::vector<std::string>& argv, const ChildOptions& options, const std::string& what);

// Frees the display numbers below `end` that a killed server left taken: its
// lock naming a process that is gone, its socket file that no one listens on.
// A server takes such a number over by itself, but only where it may remove
// the files, so a compositor that runs as another user than the one whose
// server was killed needs this first. Files it may not remove stay.
void ClearStaleDisplays(int end);

// The folder of X's sockets ("/tmp/.X11-unix"), made as a booting system
// makes it: open to all, with the sticky bit. It shows whole at once, so that
// an X server or a Mutter starting meanwhile, which refuses a folder without
// the sticky bit, never finds it half made. A folder already there stays as
// it is.
void MakeSocketFolder(const std::filesystem::path& folder = "/tmp/.X11-unix");

}  // namespace e2e
