#pragma once

#include <FL/Fl_Widget.H>

namespace x11 {

// A push button: the primary mouse button clicks it, pressed and released on
// it, and Space, Enter and keypad Enter click it while it holds the focus; a
// click runs the widget's callback. Every other mouse button on it does
// nothing at all, and the window must not take those as presses on itself
// either.
//
// It is drawn and run here rather than by FLTK's Fl_Button, which consults
// FLTK's preferences for its focus, and FLTK rewrites its preference files on
// every such look-up: the program writes no file.
class PushButton : public Fl_Widget {
public:
    PushButton(int x, int y, int width, int height);

    int handle(int event) override;

protected:
    void draw() override;

private:
    void Press(bool pressed);
    void Click();

    bool pressed_ = false;
};

}  // namespace x11
