#include "backends/x11/window/MessageBox.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <string>

#include "backends/x11/connection/Display.h"
#include "backends/x11/launch/PrimaryMonitor.h"
#include "backends/x11/window/PushButton.h"

namespace x11 {
namespace {

constexpr Fl_Font TextFont = FL_HELVETICA;
constexpr int TextSize = 14;
constexpr int Margin = 12;
constexpr int ButtonWidth = 80;
constexpr int ButtonHeight = 26;
// The widest a box grows, in per cent of the monitor's width.
constexpr int WidestShare = 75;

// FLTK reads "@" in a label as the start of a symbol; "@@" is the character.
std::string LiteralLabel(std::string_view text) {
    std::string label;
    for (const char character : text) {
        label += character;
        if (character == '@') {
            label += '@';
        }
    }
    return label;
}

void CloseBox(Fl_Widget* button, void*) {
    button->window()->hide();
}

bool boxesEnded = false;

}  // namespace

void RunMessageBox(std::string_view caption, std::string_view text) {
    const std::string label = LiteralLabel(text);
    const MonitorArea monitor = PrimaryMonitor(TheDisplay());
    fl_font(TextFont, TextSize);
    // Long lines wrap, as in the platform's message boxes, so that the box
    // keeps to a part of the monitor however long its text is.
    int textWidth = std::max(monitor.Width * WidestShare / 100 - 2 * Margin, ButtonWidth);
    int textHeight = 0;
    fl_measure(label.c_str(), textWidth, textHeight, 0);
    // Measured again at the width the text is drawn in, so that the lines
    // break where the box draws them.
    textHeight = 0;
    fl_measure(label.c_str(), textWidth, textHeight, 0);
    const int width = std::max(textWidth, ButtonWidth) + 2 * Margin;
    const int height = textHeight + ButtonHeight + 3 * Margin;

    Fl_Window box(width, height);
    box.copy_label(std::string(caption).c_str());
    Fl_Box message(Margin, Margin, textWidth, textHeight);
    message.copy_label(label.c_str());
    message.labelfont(TextFont);
    message.labelsize(TextSize);
    message.align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
    PushButton ok((width - ButtonWidth) / 2, height - Margin - ButtonHeight, ButtonWidth, ButtonHeight);
    ok.label("OK");
    ok.labelfont(TextFont);
    ok.labelsize(TextSize);
    ok.callback(CloseBox);
    box.end();
    box.size_range(width, height, width, height);
    box.set_modal();
    // Its button under the pointer, as near as the box may come to it while
    // it stays on the primary monitor.
    int pointerX = 0;
    int pointerY = 0;
    Fl::get_mouse(pointerX, pointerY);
    const auto within = [](int at, int size, int start, int extent) {
        return std::max(start, std::min(at, start + extent - size));
    };
    box.position(within(pointerX - ok.x() - ButtonWidth / 2, width, monitor.X, monitor.Width),
                 within(pointerY - ok.y() - ButtonHeight / 2, height, monitor.Y, monitor.Height));
    box.show();
    ok.take_focus();
    while (box.shown()) {
        Fl::wait();
    }
}

void EndMessageBoxes() {
    boxesEnded = true;
}

bool MessageBoxesEnded() {
    return boxesEnded;
}

}  // namespace x11
