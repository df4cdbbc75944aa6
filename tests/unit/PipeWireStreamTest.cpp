// A stream where no PipeWire runs: the reason once, from the loop.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "PollLoop.h"
#include "backends/screencast/PipeWireStream.h"

namespace {

TEST(PipeWireStream, WithoutPipeWireFailsOnceFromTheLoop) {
    // The process id in the name keeps test processes running side by side from sharing a
    // directory.
    const std::filesystem::path empty = std::filesystem::temp_directory_path() / ("streicher-no-pipewire-" + std::to_string(getpid()));
    std::filesystem::create_directories(empty);
    setenv("XDG_RUNTIME_DIR", empty.c_str(), 1);
    // Either variable could still lead the client to a running daemon: PIPEWIRE_RUNTIME_DIR is
    // searched ahead of XDG_RUNTIME_DIR, and PIPEWIRE_REMOTE names the socket to connect to.
    unsetenv("PIPEWIRE_REMOTE");
    unsetenv("PIPEWIRE_RUNTIME_DIR");

    // Declared before the stream, so that the loop and what the handlers capture by reference
    // outlive it.
    PollLoop loop;
    std::vector<std::string> failures;
    int frames = 0;
    auto stream = std::make_unique<screencast::PipeWireStream>(
        loop, 42, screencast::StreamHandlers{.FrameArrived = [&] { ++frames; },
                                             .Failed = [&](const std::string& reason) { failures.push_back(reason); }});
    EXPECT_TRUE(failures.empty()) << "told from within the constructor";
    EXPECT_TRUE(loop.TurnUntil([&] { return !failures.empty(); }, std::chrono::seconds(2)));
    // TurnUntil stops at the first failure; a second report would only show in further turns.
    for (int i = 0; i < 5; ++i) {
        loop.Turn(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("PipeWire"), std::string::npos) << failures[0];
    EXPECT_EQ(failures[0].find('\n'), std::string::npos);
    EXPECT_EQ(frames, 0);
    EXPECT_FALSE(stream->Latest());
    std::filesystem::remove_all(empty);
}

}  // namespace
