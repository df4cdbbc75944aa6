/*
 * Repaints a window every 100 ms on a thread that has a display connection to itself, and counts
 * button presses. The thread and the test's side meet only in atomics: the picture and the hold go
 * in, the shown flag, the window's ID and the presses come out. PaintWallpaper stands apart and
 * runs a tool on the root.
 */
#include "harness/Repainter.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "harness/ChildProcess.h"
#include "harness/Eventually.h"

namespace e2e {

// thread_ is the last member, so the atomics exist before the thread starts and outlive it.
Repainter::Repainter(const std::string& displayName, const Rect& area)
    : thread_([this, displayName, area](std::stop_token stop) { Run(stop, displayName, area); }) {
    WaitShown();
}

// The jthread asks Run to stop and joins it.
Repainter::~Repainter() = default;

void Repainter::WaitShown() const {
    if (!Eventually([this] { return shown_.load(); }, std::chrono::seconds(10))) {
        throw std::runtime_error("the repainting window did not show");
    }
}

void Repainter::Run(std::stop_token stop, std::string displayName, Rect area) {
    Display* display = XOpenDisplay(displayName.c_str());
    // An exception leaving this thread would end the process. Returning leaves shown_ false
    // instead, and WaitShown throws after its 10 s.
    if (display == nullptr) {
        return;
    }
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), area.Left, area.Top,
                                              static_cast<unsigned>(area.Width()),
                                              static_cast<unsigned>(area.Height()), 0, 0, 0);
    XSelectInput(display, window, ButtonPressMask | ExposureMask);
    XSizeHints hints{};
    // Marks the place as the user's choice, so that a window manager keeps it rather than finding
    // one itself.
    hints.flags = USPosition | USSize;
    hints.x = area.Left;
    hints.y = area.Top;
    XSetWMNormalHints(display, window, &hints);
    XMapWindow(display, window);
    GC gc = XCreateGC(display, window, 0, nullptr);
    // Stripes of many colours, so that an inversion is told from a copy.
    XImage* picture = XCreateImage(display, DefaultVisual(display, screen),
                                   static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap, 0, nullptr,
                                   static_cast<unsigned>(area.Width()), static_cast<unsigned>(area.Height()), 32, 0);
    // Must come from malloc, since XDestroyImage frees it along with the image.
    picture->data = static_cast<char*>(std::malloc(static_cast<std::size_t>(picture->bytes_per_line) *
                                                   static_cast<std::size_t>(area.Height())));
    // Matches no picture, so the first pass fills the image; later ones do so only after Change.
    int painted = -1;
    auto next = std::chrono::steady_clock::now();
    while (!stop.stop_requested()) {
        if (const int wanted = picture_; wanted != painted) {
            for (int y = 0; y < area.Height(); ++y) {
                for (int x = 0; x < area.Width(); ++x) {
                    // Slanting bands 7 pixels wide: pixel 14, 0 is in band 2 of picture 0 and in
                    // band 5 of picture 1.
                    const auto band = static_cast<unsigned long>((x + 2 * y) / 7 + 3 * wanted);
                    XPutPixel(picture, x, y, (band * 0x3F1D57UL) & 0xFFFFFF);
                }
            }
            painted = wanted;
        }
        // A hold waits for the first paint, or WaitShown would wait in vain.
        if (std::chrono::steady_clock::now() >= next && !(holding_ && shown_)) {
            XPutImage(display, window, gc, picture, 0, 0, 0, 0, static_cast<unsigned>(area.Width()),
                      static_cast<unsigned>(area.Height()));
            XSync(display, False);
            // Set before shown_, so whoever sees the window shown also reads its ID.
            id_ = window;
            shown_ = true;
            next += std::chrono::milliseconds(100);
        }
        // Exposures are taken out and dropped, as the regular repaint covers them.
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ButtonPress) {
                ++presses_;
            }
        }
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        // Wakes for an event or after 10 ms, so a stop or a due repaint is noticed soon.
        poll(&connection, 1, 10);
    }
    XDestroyImage(picture);
    XFreeGC(display, gc);
    XCloseDisplay(display);
}

void PaintWallpaper(const std::string& displayName) {
    ChildOptions options;
    options.Set = {"DISPLAY=" + displayName};
    RunCommand({"hsetroot", "-add", "#203a60", "-add", "#e0a030", "-gradient", "30"}, options);
}

}  // namespace e2e
