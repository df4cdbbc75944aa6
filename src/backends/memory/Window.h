#pragma once

#include "platform/Backend.h"
#include "platform/Forms.h"

namespace memory {

// A window of the in-memory backend. Presses take the platform's rules: a
// press on the button is the button's, and only a primary one clicks it; a
// press elsewhere on the client area is the window's. Its message loop is the
// desktop's Session.
class MemoryWindow : public platform::NativeWindow {
public:
    MemoryWindow(const platform::TFormDescription& description, platform::FormEventSink& events);
    ~MemoryWindow() override;

    const platform::TFormDescription& Description;
    bool Shown = false;

    void Show() override;
    void RunMessageLoop() override;

    void Press(platform::TMouseButton button, int x, int y, platform::TShiftState shift = {});
    void ClickButton();

private:
    platform::FormEventSink& events_;
};

}  // namespace memory
