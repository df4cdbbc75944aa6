#include <algorithm>
#include <memory>
#include <stdexcept>

#include "backends/memory/MemoryDesktop.h"
#include "platform/Backend.h"
#include "platform/DeviceContext.h"
#include "platform/Random.h"
#include "platform/Screen.h"
#include "platform/SysUtils.h"

namespace memory {
namespace {

Desktop& TheDesktop() {
    static Desktop desktop;
    return desktop;
}

class MemoryContext : public platform::DeviceContext {
public:
    void SelectTools(const platform::TPen& pen, const platform::TBrush& brush) override {
        pen_ = pen;
        brush_ = brush;
    }
    void Ellipse(int left, int top, int right, int bottom) override {
        Desktop::Current().Screen.Ellipse(left, top, right, bottom, pen_, brush_);
    }

private:
    platform::TPen pen_;
    platform::TBrush brush_;
};

class MemoryTimer : public platform::PeriodicTimer {
public:
    explicit MemoryTimer(platform::TTimer& timer) : timer_(timer) { Desktop::Current().AddTimer(&timer_); }
    ~MemoryTimer() override { Desktop::Current().RemoveTimer(&timer_); }

private:
    platform::TTimer& timer_;
};

}  // namespace

Desktop& Desktop::Reset(int width, int height, Pixel fill) {
    Desktop& desktop = TheDesktop();
    desktop = Desktop{};
    desktop.Screen = MemoryScreen(width, height, fill);
    desktop.ReportScreenSize(width, height);
    return desktop;
}

Desktop& Desktop::Current() {
    return TheDesktop();
}

void Desktop::Tick() {
    // A handler may stop its own timer; the next one then moves into its place.
    for (std::size_t i = 0; i < timers_.size();) {
        platform::TTimer* timer = timers_[i];
        timer->Fire();
        if (i < timers_.size() && timers_[i] == timer) {
            ++i;
        }
    }
}

void Desktop::RemoveTimer(platform::TTimer* timer) {
    timers_.erase(std::remove(timers_.begin(), timers_.end(), timer), timers_.end());
}

platform::HDC Desktop::AddContext(std::unique_ptr<platform::DeviceContext> context) {
    contexts_.push_back(std::move(context));
    return contexts_.back().get();
}

void Desktop::RemoveContext(platform::HDC context) {
    std::erase_if(contexts_, [context](const auto& held) { return held.get() == context; });
}

bool Desktop::TakeGetDCFailure() {
    if (!getDCFailure_) {
        return false;
    }
    LastError = *getDCFailure_;
    getDCFailure_.reset();
    return true;
}

bool Desktop::TakeReleaseDCFailure() {
    if (!releaseDCFailure_) {
        return false;
    }
    LastError = *releaseDCFailure_;
    releaseDCFailure_.reset();
    return true;
}

int Desktop::NextRandom(int range) {
    if (!script_.empty()) {
        const int value = script_.front();
        script_.pop_front();
        if (value < 0 || value >= range) {
            throw std::logic_error("scripted random number out of range");
        }
        return value;
    }
    // SplitMix64: small, fixed and the same on every standard library.
    generator_ += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = generator_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    return static_cast<int>(z % static_cast<std::uint64_t>(range));
}

MemoryWindow::MemoryWindow(const platform::TFormDescription& description, platform::FormEventSink& events)
    : Description(description), events_(events) {
    Desktop::Current().Windows.push_back(this);
}

MemoryWindow::~MemoryWindow() {
    auto& windows = Desktop::Current().Windows;
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
}

void MemoryWindow::Press(platform::TMouseButton button, int x, int y, platform::TShiftState shift) {
    const auto& b = Description.Button;
    const bool onButton = x >= b.Left && x < b.Left + b.Width && y >= b.Top && y < b.Top + b.Height;
    if (!onButton) {
        events_.MouseDown(button, shift, x, y);
    } else if (button == platform::TMouseButton::mbLeft) {
        events_.ButtonClicked();
    }
}

void MemoryWindow::ClickButton() {
    events_.ButtonClicked();
}

}  // namespace memory

namespace platform {

using memory::Desktop;

HDC GetDC(HWND window) {
    Desktop& desktop = Desktop::Current();
    ++desktop.GetDCCalls;
    if (window != nullptr) {
        desktop.LastError = 6;  // an invalid handle: only the screen's context exists here
        return nullptr;
    }
    if (desktop.TakeGetDCFailure()) {
        return nullptr;
    }
    return desktop.AddContext(std::make_unique<memory::MemoryContext>());
}

int ReleaseDC(HWND, HDC dc) {
    Desktop& desktop = Desktop::Current();
    if (desktop.TakeReleaseDCFailure()) {
        return 0;
    }
    desktop.RemoveContext(dc);
    return 1;
}

std::uint32_t GetLastOSError() {
    return Desktop::Current().LastError;
}

int TScreen::Width() const {
    return Desktop::Current().ReportedWidth();
}

int TScreen::Height() const {
    return Desktop::Current().ReportedHeight();
}

const TScreen Screen;

void Randomize() {
    Desktop::Current().Seed();
}

int Random(int range) {
    Desktop::Current().RandomRanges.push_back(range);
    if (range <= 0) {
        return 0;
    }
    return Desktop::Current().NextRandom(range);
}

namespace backend {

void InitializeApplication() {}

std::string ApplicationTitle() {
    return "streicher";
}

void RunMessageLoop(NativeWindow& mainWindow) {
    auto& window = static_cast<memory::MemoryWindow&>(mainWindow);
    window.Shown = true;
    if (Desktop::Current().Session) {
        Desktop::Current().Session(window);
    }
}

void ShowErrorBox(std::string_view title, std::string_view message) noexcept {
    Desktop::Current().ErrorBoxes.push_back({std::string(title), std::string(message)});
}

std::unique_ptr<NativeWindow> CreateNativeWindow(const TFormDescription& description, FormEventSink& events) {
    return std::make_unique<memory::MemoryWindow>(description, events);
}

std::unique_ptr<PeriodicTimer> StartPeriodicTimer(std::chrono::milliseconds, TTimer& timer) {
    Desktop& desktop = Desktop::Current();
    if (desktop.RefuseTimers) {
        return nullptr;
    }
    ++desktop.TimerStarts;
    return std::make_unique<memory::MemoryTimer>(timer);
}

std::string SystemErrorText(std::uint32_t code) {
    return "Fehler " + std::to_string(code) + " des Speicherbildschirms.";
}

}  // namespace backend
}  // namespace platform
