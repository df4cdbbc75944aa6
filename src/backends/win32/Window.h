#pragma once

#include "backends/win32/WindowsApi.h"

#include <memory>

#include "backends/win32/Handles.h"
#include "platform/Backend.h"
#include "platform/Forms.h"

namespace win32 {

// A top-level window built from a form description, with a real push button
// that holds the keyboard focus. Presses on the client area go to the event
// sink as mouse downs; the button's clicks, by mouse or keyboard, as clicks.
class Win32Window : public platform::NativeWindow {
public:
    Win32Window(const platform::TFormDescription& description, platform::FormEventSink& events);
    ~Win32Window() override;

    // Null once the window has been destroyed, as closing it does.
    HWND Handle() const { return window_.get(); }

    // Shows the window where its description places it and gives the
    // button the focus.
    void Show() override;
    // Dispatches every message of the thread, the button's keyboard handling
    // going through the dialog manager, until the window is destroyed.
    void RunMessageLoop() override;

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Answer(UINT message, WPARAM wParam, LPARAM lParam);
    int Scaled(int size) const;
    UniqueFont FontFor(int pixelsPerInch) const;
    // Takes the DPI of another monitor: the font and the button's place and
    // size; the window's own size follows with FitClient.
    void ScaleTo(int pixelsPerInch);
    // Gives the window its own big or small icon (ICON_BIG, ICON_SMALL) in
    // place of the class's, keeping it in held while the window uses it.
    void SetWindowIcon(WPARAM which, UniqueIcon icon, UniqueIcon& held);
    // Sizes the window, where it is, so that its client is the stored client
    // scaled, whatever frame the system gives it.
    void FitClient();
    void DeliverClicks();
    // Takes the hot look off the button, as the pointer has left it (see
    // HotLookProcedure).
    void PutOutButton();

    const platform::TFormDescription& description_;
    platform::FormEventSink& events_;
    HINSTANCE instance_;
    int pixelsPerInch_;
    // In the order they are taken down in reverse: the window before the
    // class that names its brush and icons, the button with the window.
    UniqueBrush background_;
    UniqueIcon icon_;
    UniqueIcon smallIcon_;
    std::unique_ptr<RegisteredClass> class_;
    UniqueFont font_;
    // The icons of the monitor's scale, once it differs from the system's.
    UniqueIcon windowIcon_;
    UniqueIcon windowSmallIcon_;
    UniqueWindow window_;
    HWND button_ = nullptr;
    int pendingClicks_ = 0;
};

}  // namespace win32
