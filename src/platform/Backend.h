// Every hook a backend supplies to the platform layer, and nothing else: a new
// backend implements what this header declares, one file per group, named as
// the comment above each group says, in every backend folder alike.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/DeviceContext.h"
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

    // Shows the window, placed as its description asks, with the focus on its button.
    virtual void Show() = 0;
    // Dispatches events until the window is closed.
    virtual void RunMessageLoop() = 0;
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

// Application.cpp
void InitializeApplication();
std::string ApplicationTitle();
// Must not fail: where no box can be shown, the message goes to stderr.
void ShowErrorBox(std::string_view title, std::string_view message) noexcept;

// Window.cpp
std::unique_ptr<NativeWindow> CreateNativeWindow(const TFormDescription& description, FormEventSink& events);

// Timer.cpp: calls timer.Fire() every interval until the result is
// destroyed; null when the system refuses a timer.
std::unique_ptr<PeriodicTimer> StartPeriodicTimer(std::chrono::milliseconds interval, TTimer& timer);

// Launch.cpp: a launch's look at the desktop, made before the program reads
// the screen's sizes for it: what the screen is and how the disc can be shown
// there are found anew, so that each launch works on the desktop as it is
// then. Throws what stops the launch, in words a user reads.
void LookAtDesktop();

// ScreenContext.cpp: the context of the whole primary screen for the null
// window, null on failure; ReleaseDC gives 1 when released, anything else
// for a failure or a context it did not hand out. Either failure leaves its
// reason as the last OS error.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);

// Screen.cpp: the primary screen's size, in the coordinates GetDC(nullptr)
// draws in, as the last look at the desktop found it; reading it changes nothing.
int ScreenWidth();
int ScreenHeight();

// OSError.cpp: the calling thread's last OS error code, and the system's own
// text for a code.
std::uint32_t GetLastOSError();
std::string SystemErrorText(std::uint32_t code);

// Random.cpp (backends/ClockRandom.cpp for the backends on a real screen):
// seeds the generator; a uniform integer in 0 .. range - 1 for range > 0.
void Randomize();
int Random(int range);

}  // namespace backend
}  // namespace platform
