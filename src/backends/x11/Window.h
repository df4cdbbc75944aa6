#pragma once

#include <FL/Fl_Double_Window.H>
#include <FL/Enumerations.H>

#include "backends/x11/window/DisplayScale.h"
#include "backends/x11/window/PushButton.h"
#include "platform/Backend.h"
#include "platform/Forms.h"

namespace x11 {

// The form as an FLTK window, built from its description with every size
// scaled to the display. A press of any mouse button on the client area
// outside the button reaches the form as MouseDown. The window closes when
// the window manager asks (its close box, menu or shortcut) or a signal ends
// the program, not on Escape as FLTK's windows do; destroyed by another
// client, it ends as on a close. The loop also shows the X errors that no
// request of the program's own was waiting for.
class FormWindow : public Fl_Double_Window, public platform::NativeWindow {
public:
    FormWindow(const platform::TFormDescription& description, platform::FormEventSink& events);

    // Maps the window where the description places it (on a rootless Xwayland,
    // where the compositor does) and gives the button the focus.
    void Show() override;
    void RunMessageLoop() override;

    int handle(int event) override;

private:
    FormWindow(const platform::TFormDescription& description, platform::FormEventSink& events,
               const DisplayScale& scale);

    static void ButtonClicked(Fl_Widget* button, void* self);
    static void CloseRequested(Fl_Widget* window, void*);
    void Destroyed();
    void PlaceOnPrimaryMonitor();
    void UpdateCursor();

    const platform::TFormDescription& description_;
    platform::FormEventSink& events_;
    PushButton button_;
    Fl_Cursor clientCursor_;
    Fl_Cursor shownCursor_ = FL_CURSOR_DEFAULT;
};

}  // namespace x11
