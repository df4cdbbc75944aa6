// What each backend supplies to the platform layer. A backend also implements
// GetDC and ReleaseDC (DeviceContext.h), GetLastOSError (SysUtils.h), the
// TScreen methods (Screen.h) and Randomize/Random (Random.h; ClockRandom.cpp
// serves every backend that draws on a real screen).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Forms.h"
#include "platform/Timer.h"

namespace platform {

// A backend's window, built from a form description. It delivers clicks on
// the button and presses on the client area outside it to its event sink.
class NativeWindow {
public:
    NativeWindow() = default;
    NativeWindow(const NativeWindow&) = delete;
    NativeWindow& operator=(const NativeWindow&) = delete;
    virtual ~NativeWindow() = default;
};

// A running periodic timer; destroying it stops the ticks.
class PeriodicTimer {
public:
    PeriodicTimer() = default;
    PeriodicTimer(const PeriodicTimer&) = delete;
    PeriodicTimer& operator=(const PeriodicTimer&) = delete;
    virtual ~PeriodicTimer() = default;
};

namespace backend {

void InitializeApplication();
std::string ApplicationTitle();
// Shows the window, centred as its description asks, and dispatches events
// until it is closed.
void RunMessageLoop(NativeWindow& mainWindow);
// Must not fail: where no box can be shown, the message goes to stderr.
void ShowErrorBox(std::string_view title, std::string_view message) noexcept;

std::unique_ptr<NativeWindow> CreateNativeWindow(const TFormDescription& description, FormEventSink& events);

// Calls timer.Fire() every interval until the result is destroyed; null when
// the system refuses a timer.
std::unique_ptr<PeriodicTimer> StartPeriodicTimer(std::chrono::milliseconds interval, TTimer& timer);

// The system's own text for an OS error code.
std::string SystemErrorText(std::uint32_t code);

}  // namespace backend
}  // namespace platform
