// What the benchmark's limit programs share: the program's window, the
// disc's bounce as Streicher's, and a loop of X events and a kernel timer of
// 50 ms, toggled by a press on the window. No toolkit, no fonts, no input
// method: the least any X program showing the disc has to do.
#pragma once

#include <X11/Xlib.h>
#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace limit {

inline constexpr int WindowWidth = 168;
inline constexpr int WindowHeight = 76;
inline constexpr unsigned long Green = 0x008000;
inline constexpr int DiscSize = 60;
inline constexpr int EdgeMargin = 31;
inline constexpr long TickNanoseconds = 50'000'000;

inline int Fail(const char* program, const char* what) {
    std::fprintf(stderr, "%s: %s: %s\n", program, what, std::strerror(errno));
    return 1;
}

struct Disc {
    int x;
    int y;
    int stepX;
    int stepY;
    int Left() const { return x - DiscSize / 2; }
    int Top() const { return y - DiscSize / 2; }
};

inline void Bounce(int& coordinate, int& step, int extent) {
    coordinate += step;
    if (coordinate > extent - EdgeMargin) {
        coordinate = extent - EdgeMargin;
        step = -step;
    }
    if (coordinate < EdgeMargin) {
        coordinate = EdgeMargin;
        step = -step;
    }
}

// The plain green window in the middle of the screen, mapped, taking presses.
inline Window MapProgramWindow(Display* display, const char* name) {
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = Green;
    attributes.event_mask = ButtonPressMask;
    const Window window = XCreateWindow(display, RootWindow(display, screen),
                                        (DisplayWidth(display, screen) - WindowWidth) / 2,
                                        (DisplayHeight(display, screen) - WindowHeight) / 2, WindowWidth,
                                        WindowHeight, 0, CopyFromParent, InputOutput, CopyFromParent,
                                        CWBackPixel | CWEventMask, &attributes);
    XStoreName(display, window, name);
    XMapWindow(display, window);
    return window;
}

// The display DISPLAY names, its default screen and its size.
struct Desktop {
    Display* display = nullptr;
    int screen = 0;
    Window root = None;
    int width = 0;
    int height = 0;
};

// The desktop with the program's window mapped on it; with no display, and a
// line saying so, where none opens.
inline Desktop OpenDesktop(const char* program) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "%s: cannot open display\n", program);
        return {};
    }
    const int screen = DefaultScreen(display);
    MapProgramWindow(display, program);
    return {display, screen, RootWindow(display, screen), DisplayWidth(display, screen),
            DisplayHeight(display, screen)};
}

// Runs until the display is lost: pressed(running) at each press, which
// starts or stops the ticks; tick() every 50 ms while they run. Gives the
// program's exit status.
template <typename Pressed, typename Tick>
int RunLoop(Display* display, const char* program, Pressed pressed, Tick tick) {
    const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    if (timer < 0) {
        return Fail(program, "timerfd_create");
    }
    bool running = false;
    pollfd sources[2] = {{ConnectionNumber(display), POLLIN, 0}, {timer, POLLIN, 0}};
    for (;;) {
        // XPending also reads what poll saw arrive, so no event waits in Xlib's queue.
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ButtonPress) {
                running = !running;
                pressed(running);
                itimerspec period{};
                if (running) {
                    period.it_interval.tv_nsec = TickNanoseconds;
                    period.it_value.tv_nsec = TickNanoseconds;
                }
                if (timerfd_settime(timer, 0, &period, nullptr) != 0) {
                    return Fail(program, "timerfd_settime");
                }
            }
        }
        XFlush(display);
        if (poll(sources, 2, -1) < 0 && errno != EINTR) {
            return Fail(program, "poll");
        }
        if ((sources[0].revents & (POLLERR | POLLHUP)) != 0) {
            std::fprintf(stderr, "%s: lost the display\n", program);
            return 1;
        }
        if ((sources[1].revents & POLLIN) != 0) {
            std::uint64_t expirations = 0;
            if (read(timer, &expirations, sizeof expirations) != sizeof expirations) {
                return Fail(program, "read timer");
            }
            tick();
        }
    }
}

}  // namespace limit
