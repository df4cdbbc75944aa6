// The in-memory backend: a screen of pixels, timers fired by hand, windows
// that take simulated presses, and every platform failure on request. Tests
// set it up through the one Desktop and then drive the program.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backends/memory/MemoryScreen.h"
#include "backends/memory/Window.h"
#include "platform/ContextRegistry.h"
#include "platform/DeviceContext.h"
#include "platform/Timer.h"

namespace memory {

struct ErrorBox {
    std::string Title;
    std::string Message;
};

class Desktop {
public:
    // A fresh desktop: a screen of the given size filled with one pixel, no
    // failures armed, no timers, no windows, no scripted random numbers.
    static Desktop& Reset(int width, int height, Pixel fill = 0);
    static Desktop& Current();

    MemoryScreen Screen{0, 0};

    // Failures on request: the next GetDC returns null, the next ReleaseDC
    // returns 0, each leaving the code as the last OS error; timers are
    // refused while RefuseTimers is set.
    void FailNextGetDC(std::uint32_t code) { getDCFailure_ = code; }
    void FailNextReleaseDC(std::uint32_t code) { releaseDCFailure_ = code; }
    // The next launch's look at the desktop throws, in these words, as a
    // desktop that cannot show the disc has it.
    void RefuseNextLook(std::string reason) { lookRefusal_ = std::move(reason); }
    bool RefuseTimers = false;

    // The next results of Random, in order; once used up, a fixed generator
    // takes over, seeded anew by every Randomize.
    void ScriptRandom(std::initializer_list<int> values) { script_.insert(script_.end(), values); }
    void ClearRandomScript() { script_.clear(); }

    // Fires every running timer once.
    void Tick();
    int RunningTimers() const { return static_cast<int>(timers_.size()); }

    // What the user does while the message loop runs; it returns when the
    // window is closed.
    std::function<void(MemoryWindow&)> Session;

    // What the primary screen reports as its size, apart from the pixels
    // kept: a size beyond them is drawn on clipped, as a change of resolution
    // or a huge screen would be.
    void ReportScreenSize(int width, int height) {
        reportedWidth_ = width;
        reportedHeight_ = height;
    }
    int ReportedWidth() const { return reportedWidth_; }
    int ReportedHeight() const { return reportedHeight_; }

    // What GetDC hands out for the screen; when empty, a context that draws
    // on Screen. A backend that shows the screen another way is tested so.
    std::function<std::unique_ptr<platform::DeviceContext>()> ScreenContexts;

    std::vector<ErrorBox> ErrorBoxes;
    int GetDCCalls = 0;
    int Looks = 0;
    int OpenContexts() const { return Contexts.Count(); }
    int RandomizeCalls = 0;
    std::vector<int> RandomRanges;  // the range of every call of Random, in order
    int TimerStarts = 0;
    std::vector<MemoryWindow*> Windows;

    // Backend side.
    std::uint32_t LastError = 0;
    bool TakeGetDCFailure();
    std::optional<std::string> TakeLookRefusal() { return std::exchange(lookRefusal_, std::nullopt); }
    bool TakeReleaseDCFailure();
    void Seed() {
        generator_ = 1;
        ++RandomizeCalls;
    }
    int NextRandom(int range);
    // Held here, so that a context whose release failed is not lost.
    platform::ContextRegistry<platform::DeviceContext> Contexts;
    void AddTimer(platform::TTimer* timer) { timers_.push_back(timer); }
    void RemoveTimer(platform::TTimer* timer);

private:
    int reportedWidth_ = 0;
    int reportedHeight_ = 0;
    std::optional<std::uint32_t> getDCFailure_;
    std::optional<std::uint32_t> releaseDCFailure_;
    std::optional<std::string> lookRefusal_;
    std::deque<int> script_;
    std::uint64_t generator_ = 1;
    std::vector<platform::TTimer*> timers_;
};

}  // namespace memory
