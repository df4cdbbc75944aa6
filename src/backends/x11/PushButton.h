#pragma once

#include <FL/Fl_Button.H>

#include "platform/Forms.h"

namespace x11 {

// The form's push button. The primary mouse button clicks it, pressed and
// released on it, and Space, Enter and keypad Enter click it while it holds
// the focus. Every other mouse button on it does nothing at all: FLTK's own
// button answers them all, and the window must not take them as presses on
// itself either.
class PushButton : public Fl_Button {
public:
    PushButton(int x, int y, int width, int height, platform::FormEventSink& events);

    int handle(int event) override;

private:
    static void Clicked(Fl_Widget* button, void* self);

    platform::FormEventSink& events_;
};

}  // namespace x11
