#pragma once

#include <systemd/sd-bus.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "harness/ChildProcess.h"
#include "harness/Geometry.h"
#include "harness/HeadlessMutter.h"
#include "harness/Screenshot.h"

namespace e2e {

// The test's own eyes on a headless Mutter: a screen cast of the whole
// stage, asked of Mutter over the session bus as any client asks, and its
// frames taken by GStreamer's pipewiresrc, which hands them over raw through
// a pipe that a thread of the tap reads.
class ScreenCastTap {
public:
    explicit ScreenCastTap(const HeadlessMutter& mutter);
    ScreenCastTap(const ScreenCastTap&) = delete;
    ScreenCastTap& operator=(const ScreenCastTap&) = delete;
    ~ScreenCastTap();

    // The first frame that comes after the call; when none comes for a
    // while (the screen has not changed), the latest.
    Image Shot();

private:
    void Read(int fd);

    ScreenSize size_;
    sd_bus* bus_ = nullptr;
    std::unique_ptr<ChildProcess> gstreamer_;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    Image latest_;
    std::uint64_t frames_ = 0;
    bool ended_ = false;
};

}  // namespace e2e
