#include "backends/x11/window/MessageBox.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <string>

#include "backends/x11/window/PushButton.h"

namespace x11 {
namespace {

constexpr Fl_Font TextFont = FL_HELVETICA;
constexpr int TextSize = 14;
constexpr int Margin = 12;
constexpr int ButtonWidth = 80;
constexpr int ButtonHeight = 26;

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

}  // namespace

void RunMessageBox(std::string_view caption, std::string_view text) {
    const std::string label = LiteralLabel(text);
    fl_font(TextFont, TextSize);
    int textWidth = 0;
    int textHeight = 0;
    fl_measure(label.c_str(), textWidth, textHeight, 0);
    const int width = std::max(textWidth, ButtonWidth) + 2 * Margin;
    const int height = textHeight + ButtonHeight + 3 * Margin;

    Fl_Window box(width, height);
    box.copy_label(std::string(caption).c_str());
    Fl_Box message(Margin, Margin, width - 2 * Margin, textHeight);
    message.copy_label(label.c_str());
    message.labelfont(TextFont);
    message.labelsize(TextSize);
    message.align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE);
    PushButton ok((width - ButtonWidth) / 2, height - Margin - ButtonHeight, ButtonWidth, ButtonHeight);
    ok.label("OK");
    ok.labelfont(TextFont);
    ok.labelsize(TextSize);
    ok.callback(CloseBox);
    box.end();
    box.size_range(width, height, width, height);
    box.set_modal();
    box.hotspot(&ok);
    box.show();
    ok.take_focus();
    while (box.shown()) {
        Fl::wait();
    }
}

}  // namespace x11
