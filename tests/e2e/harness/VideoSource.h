#pragma once

#include <pipewire/pipewire.h>
#include <spa/param/video/raw.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "harness/Geometry.h"

namespace e2e {

// What a video source offers: one format, one size and one frame rate
// (0/1: a frame when the picture changes, as a screen cast has it).
struct VideoOffer {
    spa_video_format Format = SPA_VIDEO_FORMAT_BGRx;
    ScreenSize Size{320, 240};
    spa_fraction Rate{0, 1};
    // Every pixel's word, 0xXXRRGGBB in BGRx.
    std::uint32_t Pixel = 0x00ff00;
    // Off: it links, and never sends a frame.
    bool Sends = true;
};

// A PipeWire video stream of the test's own, as a screen cast's: a node of
// the session's PipeWire (the environment's) that offers frames of one
// colour in shared memory, 20 a second, from a thread of its own.
class VideoSource {
public:
    explicit VideoSource(const VideoOffer& offer);
    VideoSource(const VideoSource&) = delete;
    VideoSource& operator=(const VideoSource&) = delete;
    ~VideoSource();

    // The node's id, once PipeWire has made it; throws when it does not.
    std::uint32_t Node() const;
    // How many frames it has sent.
    std::uint64_t Frames() const { return frames_; }

private:
    static void StateChanged(void* self, pw_stream_state old, pw_stream_state state, const char* error);
    static void ParamChanged(void* self, std::uint32_t id, const spa_pod* param);
    static void Process(void* self);
    static void Tick(void* self, std::uint64_t expirations);

    VideoOffer offer_;
    pw_thread_loop* loop_ = nullptr;
    pw_context* context_ = nullptr;
    pw_core* core_ = nullptr;
    pw_stream* stream_ = nullptr;
    spa_hook listener_{};
    spa_source* timer_ = nullptr;
    std::atomic<std::uint32_t> node_{SPA_ID_INVALID};
    std::atomic<bool> streaming_{false};
    std::atomic<std::uint64_t> frames_{0};
};

}  // namespace e2e
