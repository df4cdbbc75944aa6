/*
 * Simulates a window whose user is the desktop's Session. RunMessageLoop hands the window to that
 * function, which can call Press or ClickButton, and these pass the events on to the form's sink.
 * The window is listed in the desktop's Windows for as long as it lives.
 */
#include "backends/memory/Window.h"

#include <algorithm>

#include "backends/memory/MemoryDesktop.h"

namespace memory {

// Description and the sink are held by reference, so both must outlive the window.
MemoryWindow::MemoryWindow(const platform::TFormDescription& description, platform::FormEventSink& events)
    : Description(description), events_(events) {
    Desktop::Current().Windows.push_back(this);
}

MemoryWindow::~MemoryWindow() {
    auto& windows = Desktop::Current().Windows;
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
}

void MemoryWindow::Show() {
    Shown = true;
}

void MemoryWindow::RunMessageLoop() {
    // Without a Session the loop returns at once, as though the window had been closed.
    if (Desktop::Current().Session) {
        Desktop::Current().Session(*this);
    }
}

void MemoryWindow::Press(platform::TMouseButton button, int x, int y, platform::TShiftState shift) {
    const auto& b = Description.Button;
    // The right and bottom edges are excluded: a Left of 10 and a Width of 80 cover 10 to 89. A
    // press here with another mouse button raises no event.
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

namespace platform::backend {

std::unique_ptr<NativeWindow> CreateNativeWindow(const TFormDescription& description, FormEventSink& events) {
    return std::make_unique<memory::MemoryWindow>(description, events);
}

}  // namespace platform::backend
