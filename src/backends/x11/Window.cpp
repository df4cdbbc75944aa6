#include "backends/x11/Window.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <optional>
#include <string>
#include <vector>

#include "backends/x11/context/TheScreenContext.h"
#include "backends/x11/window/BeforeMap.h"
#include "backends/x11/connection/Display.h"
#include "backends/x11/window/EndSignals.h"
#include "backends/x11/connection/XErrors.h"
#include "backends/x11/window/FrameHints.h"
#include "backends/x11/window/Icon.h"
#include "backends/x11/window/MessageBox.h"
#include "backends/x11/launch/PrimaryMonitor.h"
#include "platform/SysUtils.h"
#include "platform/Types.h"

namespace x11 {
namespace {

Fl_Color ToFlColor(platform::TColor color) {
    return fl_rgb_color(color.Red, color.Green, color.Blue);
}

Fl_Cursor ToFlCursor(platform::TCursor cursor) {
    return cursor == platform::TCursor::crHandPoint ? FL_CURSOR_HAND : FL_CURSOR_DEFAULT;
}

std::optional<platform::TMouseButton> ToMouseButton(int button) {
    switch (button) {
        case FL_LEFT_MOUSE:
            return platform::TMouseButton::mbLeft;
        case FL_MIDDLE_MOUSE:
            return platform::TMouseButton::mbMiddle;
        case FL_RIGHT_MOUSE:
            return platform::TMouseButton::mbRight;
        default:
            // The form knows three buttons; the extra ones a mouse may have
            // (back, forward) are not presses on it.
            return std::nullopt;
    }
}

platform::TShiftState ToShiftState(int state) {
    return {
        .Shift = (state & FL_SHIFT) != 0,
        .Alt = (state & FL_ALT) != 0,
        .Ctrl = (state & FL_CTRL) != 0,
        .Left = (state & FL_BUTTON1) != 0,
        .Right = (state & FL_BUTTON3) != 0,
        .Middle = (state & FL_BUTTON2) != 0,
    };
}

DisplayScale ScaleFor(const platform::TFormDescription& description) {
    Display* display = TheDisplay();
    const MonitorArea monitor = PrimaryMonitor(display);
    // The resources as the server held them when the connection was opened.
    return DisplayScale(XftDpi(XResourceManagerString(display)), description.PixelsPerInch,
                        {description.ClientWidth, description.ClientHeight}, {monitor.Width, monitor.Height});
}

// The font the form names is the platform's plain sans face.
constexpr Fl_Font FormFont = FL_HELVETICA;

}  // namespace

FormWindow::FormWindow(const platform::TFormDescription& description, platform::FormEventSink& events)
    : FormWindow(description, events, ScaleFor(description)) {}

FormWindow::FormWindow(const platform::TFormDescription& description, platform::FormEventSink& events,
                       const DisplayScale& scale)
    : Fl_Double_Window(scale(description.ClientWidth), scale(description.ClientHeight)),
      description_(description),
      events_(events),
      button_(scale(description.Button.Left), scale(description.Button.Top), scale(description.Button.Width),
              scale(description.Button.Height)),
      clientCursor_(ToFlCursor(description.Cursor)) {
    end();
    copy_label(std::string(description.Caption).c_str());
    xclass(platform::backend::ApplicationTitle().c_str());
    color(ToFlColor(description.Color));
    switch (description.BorderStyle) {
        case platform::TFormBorderStyle::bsSingle:
            size_range(w(), h(), w(), h());
            break;
    }
    // The window keeps copies of the images it is given.
    const auto images = LoadIcon(description.Icon);
    std::vector<const Fl_RGB_Image*> sizes;
    for (const auto& image : images) {
        sizes.push_back(image.get());
    }
    icons(sizes.data(), static_cast<int>(sizes.size()));
    callback(CloseRequested);

    button_.callback(ButtonClicked, this);
    button_.copy_label(std::string(description.Button.Caption).c_str());
    button_.labelfont(FormFont);
    // A negative height is the characters' height in pixels.
    button_.labelsize(scale(description.Font.Height < 0 ? -description.Font.Height : description.Font.Height));
    button_.labelcolor(ToFlColor(description.Font.Color));
}

void FormWindow::Show() {
    PlaceOnPrimaryMonitor();
    // Loading the button's font takes most of the start-up; done before the
    // window is mapped, the window is never on the screen unpainted.
    fl_font(button_.labelfont(), button_.labelsize());
    // FLTK writes frame hints of its own and maps the window in one go; the
    // form's hints replace them just before the map, so that the window
    // manager frames the window once and rightly.
    {
        const BeforeMap frameHints([this](Display* display, Window window) {
            SetFrameHints(display, window, description_);
        });
        show();
    }
    XFlush(fl_display);
    button_.take_focus();
    UpdateCursor();
    TheScreenContext::MakeReady(fl_display);
}

void FormWindow::RunMessageLoop() {
    // A signal closes an error box that is up as well, or the ending would
    // wait for a user who may be gone.
    const EndSignals endSignals([] {
        while (Fl_Window* window = Fl::first_window()) {
            window->hide();
        }
    });
    while (shown()) {
        Fl::wait();
        // Once the window is gone, what failed was about it, and nothing is
        // left to show a box over.
        if (const auto error = TakeStrayError(); error && shown()) {
            platform::backend::ShowErrorBox(platform::backend::ApplicationTitle(),
                                            platform::SysErrorMessageText(*error));
        }
    }
    EndMessageBoxes();
    TheScreenContext::DropUnclaimed();
}

void FormWindow::PlaceOnPrimaryMonitor() {
    const MonitorArea monitor = PrimaryMonitor(TheDisplay());
    switch (description_.Position) {
        case platform::TPosition::poScreenCenter:
            position(monitor.X + (monitor.Width - w()) / 2, monitor.Y + (monitor.Height - h()) / 2);
            break;
    }
}

int FormWindow::handle(int event) {
    // FLTK hands on the X events it has no name for as event 0. Another client
    // may destroy the window; the program then ends as on a close.
    if (event == 0 && shown() && fl_xevent->type == DestroyNotify &&
        fl_xevent->xdestroywindow.window == fl_xid(this)) {
        Destroyed();
        return 1;
    }
    const int handled = Fl_Double_Window::handle(event);
    switch (event) {
        case FL_ENTER:
        case FL_MOVE:
            UpdateCursor();
            break;
        case FL_PUSH:
            // Presses on the button stay with the button.
            if (!handled) {
                if (const auto button = ToMouseButton(Fl::event_button())) {
                    events_.MouseDown(*button, ToShiftState(Fl::event_state()), Fl::event_x(), Fl::event_y());
                }
                return 1;
            }
            break;
        default:
            break;
    }
    return handled;
}

void FormWindow::UpdateCursor() {
    // The button keeps the ordinary arrow, as push buttons do on every desktop.
    const Fl_Cursor wanted = Fl::belowmouse() == &button_ ? FL_CURSOR_ARROW : clientCursor_;
    if (wanted != shownCursor_) {
        cursor(wanted);
        shownCursor_ = wanted;
    }
}

void FormWindow::ButtonClicked(Fl_Widget*, void* self) {
    static_cast<FormWindow*>(self)->events_.ButtonClicked();
}

void FormWindow::Destroyed() {
    // The window is gone, and so are the buffers drawn for it: whatever FLTK
    // still sends about them fails, and is expected to: the watch drops it.
    const ErrorWatch gone(fl_display);
    hide();
}

void FormWindow::CloseRequested(Fl_Widget* window, void*) {
    if (Fl::event() == FL_CLOSE) {
        window->hide();
    }
}

}  // namespace x11

namespace platform::backend {

std::unique_ptr<NativeWindow> CreateNativeWindow(const TFormDescription& description, FormEventSink& events) {
    return std::make_unique<x11::FormWindow>(description, events);
}

}  // namespace platform::backend
