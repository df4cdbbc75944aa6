#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <utility>

#include "harness/Geometry.h"

namespace e2e {

// A window of its own connection that paints the same picture anew every
// 100 ms, as a clock or a video does, and counts the presses it gets. A
// disc drawn straight onto the root over it turns into a leftover there.
class Repainter {
public:
    Repainter(const std::string& displayName, const Rect& area);
    Repainter(const Repainter&) = delete;
    Repainter& operator=(const Repainter&) = delete;
    ~Repainter();

    int Presses() const { return presses_; }
    // Whether a press reached it since last asked.
    bool Pressed() {
        const int seen = std::exchange(pressesSeen_, presses_);
        return pressesSeen_ > seen;
    }
    // The window, once it is shown.
    unsigned long Id() const { return id_; }
    // Paints no more from now on: what lies beneath a disc then stays as it is.
    void Hold() { holding_ = true; }
    // From the next repaint on, the other of its two pictures.
    void Change() { picture_ ^= 1; }
    // Waits until the window has been painted once.
    void WaitShown() const;

private:
    void Run(std::stop_token stop, std::string displayName, Rect area);

    std::atomic<int> presses_ = 0;
    int pressesSeen_ = 0;
    std::atomic<int> picture_ = 0;
    std::atomic<bool> shown_ = false;
    std::atomic<bool> holding_ = false;
    std::atomic<unsigned long> id_ = 0;
    std::jthread thread_;
};

// Gives the root a gradient through hsetroot, which also sets the root
// pixmap property that compositors paint the desktop's background from.
void PaintWallpaper(const std::string& displayName);

}  // namespace e2e
