#include "backends/x11/window/PushButton.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

namespace x11 {
namespace {

bool IsClickKey(int key) {
    return key == ' ' || key == FL_Enter || key == FL_KP_Enter;
}

// The dotted frame of the focus, this far inside the bevel.
constexpr int FocusInset = 3;

}  // namespace

PushButton::PushButton(int x, int y, int width, int height) : Fl_Widget(x, y, width, height) {
    box(FL_UP_BOX);
}

int PushButton::handle(int event) {
    switch (event) {
        case FL_PUSH:
        case FL_DRAG:
        case FL_RELEASE:
            if (Fl::event_button() != FL_LEFT_MOUSE) {
                return 1;
            }
            if (event == FL_PUSH) {
                Fl::focus(this);
            }
            if (event != FL_RELEASE) {
                Press(Fl::event_inside(this) != 0);
            } else if (pressed_) {
                Press(false);
                // A window manager that takes the press first may keep the
                // drag away from it: the release says where the pointer is.
                if (Fl::event_inside(this) != 0) {
                    Click();
                }
            }
            return 1;
        case FL_KEYBOARD:
            if (Fl::focus() == this && IsClickKey(Fl::event_key()) &&
                (Fl::event_state() & (FL_CTRL | FL_ALT | FL_META)) == 0) {
                Click();
                return 1;
            }
            return 0;
        case FL_FOCUS:
        case FL_UNFOCUS:
            redraw();
            return 1;
        case FL_ENTER:
        case FL_LEAVE:
        case FL_MOVE:
            return 1;
        default:
            return 0;
    }
}

void PushButton::draw() {
    draw_box(pressed_ ? fl_down(box()) : box(), color());
    draw_label();
    if (Fl::focus() == this) {
        fl_color(fl_contrast(FL_BLACK, color()));
        fl_line_style(FL_DOT);
        fl_rect(x() + FocusInset, y() + FocusInset, w() - 2 * FocusInset, h() - 2 * FocusInset);
        fl_line_style(FL_SOLID);
    }
}

void PushButton::Press(bool pressed) {
    if (pressed != pressed_) {
        pressed_ = pressed;
        redraw();
    }
}

void PushButton::Click() {
    // The button shows itself released before its click runs, as push buttons
    // do, so that a disc launched over it is not painted over at once.
    Fl::flush();
    do_callback();
}

}  // namespace x11
