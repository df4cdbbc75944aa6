// A hostile compositor made of a real one: a socket of the test's own that a
// client connects to instead of the compositor's, relaying every message and
// every file descriptor both ways, and changing only what the test asks it to
// change. It follows the objects of a capture protocol that the client makes,
// so that it can fail or drop the compositor's answers to the client's reads
// of the screen, and it can flood each connection with events the client does
// not expect.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

// How a capture protocol's frames come about and end, as the wire has them.
struct CaptureProtocol {
    // A request of Parent that makes an object of Child, whose id is the
    // request's first argument. The chain starts at a global the client binds.
    struct Creation {
        std::string Parent;
        std::uint16_t Opcode = 0;
        std::string Child;
    };
    std::vector<Creation> Creations;
    // The object read into: its event that says the pixels are there, and
    // the one that says they never will be, with its arguments' words (sent
    // as zeros).
    std::string Frame;
    std::uint16_t Ready = 0;
    std::uint16_t Failed = 0;
    int FailedWords = 0;
};

// wlr-screencopy: zwlr_screencopy_manager_v1.capture_output and
// capture_output_region make a zwlr_screencopy_frame_v1.
CaptureProtocol WlrScreencopy();
// ext-image-copy-capture: ext_image_copy_capture_manager_v1.create_session
// makes a session, whose create_frame makes an ext_image_copy_capture_frame_v1;
// its failed event tells a reason (0: unknown).
CaptureProtocol ExtImageCopyCapture();

enum class FrameFault {
    // Every answer as the compositor gave it.
    Relayed,
    // Every ready goes to the client as failed.
    FailReady,
    // Every ready is swallowed: the read never finishes.
    DropReady,
};

class WaylandRelay {
public:
    // Listens at `listenAt` and connects each client anew to `compositor`.
    WaylandRelay(std::filesystem::path compositor, std::filesystem::path listenAt,
                 std::vector<CaptureProtocol> protocols = {WlrScreencopy(), ExtImageCopyCapture()});
    WaylandRelay(const WaylandRelay&) = delete;
    WaylandRelay& operator=(const WaylandRelay&) = delete;
    ~WaylandRelay();

    const std::filesystem::path& Socket() const { return socket_; }
    // For every frame's answer from now on.
    void SetFrameFault(FrameFault fault) { fault_ = fault; }
    // Each connection opened from now on first gets this many
    // wl_display.delete_id events for ids it never used.
    void FloodEachConnection(int deleteIds) { flood_ = deleteIds; }
    // Frames' ready events the compositor sent so far, whatever became of them.
    int ReadyFrames() const { return readyFrames_; }
    // Those of the protocol whose frames are of the interface named.
    int ReadyFramesOf(const std::string& frame) const;
    int Connections() const { return connections_; }

private:
    void Run();
    // The protocol whose frame the object of the id is, if it is one.
    const CaptureProtocol* FrameOf(const std::map<std::uint32_t, std::string>& objects, std::uint32_t id) const;

    std::filesystem::path compositor_;
    std::filesystem::path socket_;
    std::vector<CaptureProtocol> protocols_;
    int listener_ = -1;
    int stop_[2] = {-1, -1};
    std::atomic<FrameFault> fault_ = FrameFault::Relayed;
    std::atomic<int> flood_ = 0;
    std::atomic<int> readyFrames_ = 0;
    std::vector<std::atomic<int>> readyOf_;  // by protocol
    std::atomic<int> connections_ = 0;
    std::thread thread_;
};

}  // namespace e2e
