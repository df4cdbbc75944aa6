#include "backends/x11/window/MessageBox.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cmath>
#include <string>

#include "backends/x11/connection/Display.h"
#include "backends/x11/launch/PrimaryMonitor.h"
#include "backends/x11/window/BoxLines.h"
#include "backends/x11/window/PushButton.h"

namespace x11 {
namespace {

constexpr Fl_Font TextFont = FL_HELVETICA;
constexpr int TextSize = 14;
constexpr int Margin = 12;
constexpr int ButtonWidth = 80;
constexpr int ButtonHeight = 26;
// The widest and the tallest a box grows, in per cent of the monitor's
// width and height: a window manager's frame goes round it.
constexpr int WidestShare = 75;
constexpr int TallestShare = 75;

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
    const MonitorArea monitor = PrimaryMonitor(TheDisplay());
    fl_font(TextFont, TextSize);
    // Long lines wrap, as in the platform's message boxes, and a text too
    // long for the box is cut short, so that the box keeps to a part of the
    // monitor whatever its text is.
    const int mostWidth = std::max(monitor.Width * WidestShare / 100 - 2 * Margin, ButtonWidth);
    const int mostHeight = monitor.Height * TallestShare / 100 - ButtonHeight - 3 * Margin;
    std::string shown;
    for (const std::string& line : BoxLines(text, mostWidth, mostHeight / fl_height(), [](std::string_view part) {
             return static_cast<int>(std::ceil(fl_width(part.data(), static_cast<int>(part.size()))));
         })) {
        shown += (shown.empty() ? "" : "\n") + line;
    }
    // Measured as FLTK draws it, unwrapped: the lines break where they say.
    int textWidth = 0;
    int textHeight = 0;
    fl_measure(shown.c_str(), textWidth, textHeight, 0);
    const std::string label = LiteralLabel(shown);
    const int width = std::max(textWidth, ButtonWidth) + 2 * Margin;
    const int height = textHeight + ButtonHeight + 3 * Margin;

    Fl_Window box(width, height);
    box.copy_label(std::string(caption).c_str());
    Fl_Box message(Margin, Margin, textWidth, textHeight);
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
