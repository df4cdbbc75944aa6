#include "backends/x11/PushButton.h"

#include <FL/Fl.H>

namespace x11 {
namespace {

bool IsClickKey(int key) {
    return key == ' ' || key == FL_Enter || key == FL_KP_Enter;
}

}  // namespace

PushButton::PushButton(int x, int y, int width, int height, platform::FormEventSink& events)
    : Fl_Button(x, y, width, height), events_(events) {
    callback(Clicked, this);
}

int PushButton::handle(int event) {
    switch (event) {
        case FL_PUSH:
        case FL_DRAG:
        case FL_RELEASE:
            if (Fl::event_button() != FL_LEFT_MOUSE) {
                return 1;
            }
            break;
        case FL_KEYBOARD:
            if (Fl::focus() == this && IsClickKey(Fl::event_key()) &&
                (Fl::event_state() & (FL_CTRL | FL_ALT | FL_META)) == 0) {
                do_callback();
                return 1;
            }
            break;
        default:
            break;
    }
    return Fl_Button::handle(event);
}

void PushButton::Clicked(Fl_Widget*, void* self) {
    // The button shows itself released before its click runs, as push buttons
    // do, so that a disc launched over it is not painted over at once.
    Fl::flush();
    static_cast<PushButton*>(self)->events_.ButtonClicked();
}

}  // namespace x11
