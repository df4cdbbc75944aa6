// The limit: the least an X program has to do to show what Streicher shows. It
// maps a plain 168 x 76 window and, between a press on that window and the
// next, moves a 60-pixel disc every 50 ms with the same two XOR fills on the
// root window. The benchmark measures Streicher against it; it has no toolkit,
// no fonts and no input method, and its ticks come from a kernel timer.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr int WindowWidth = 168;
constexpr int WindowHeight = 76;
constexpr unsigned long Green = 0x008000;
constexpr unsigned long White = 0xFFFFFF;
constexpr int DiscSize = 60;
constexpr int EdgeMargin = 31;
constexpr long TickNanoseconds = 50'000'000;

int Fail(const char* what) {
    std::fprintf(stderr, "streicher-limit: %s: %s\n", what, std::strerror(errno));
    return 1;
}

struct Disc {
    int x;
    int y;
    int stepX;
    int stepY;
};

void FillDisc(Display* display, Window root, GC gc, const Disc& disc) {
    XFillArc(display, root, gc, disc.x - DiscSize / 2, disc.y - DiscSize / 2, DiscSize, DiscSize, 0, 360 * 64);
}

void Bounce(int& coordinate, int& step, int extent) {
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

bool ArmTimer(int timer, bool running) {
    itimerspec period{};
    if (running) {
        period.it_interval.tv_nsec = TickNanoseconds;
        period.it_value.tv_nsec = TickNanoseconds;
    }
    return timerfd_settime(timer, 0, &period, nullptr) == 0;
}

}  // namespace

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "streicher-limit: cannot open display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    const int screenWidth = DisplayWidth(display, screen);
    const int screenHeight = DisplayHeight(display, screen);

    XSetWindowAttributes attributes{};
    attributes.background_pixel = Green;
    attributes.event_mask = ButtonPressMask;
    const Window window = XCreateWindow(display, root, (screenWidth - WindowWidth) / 2,
                                        (screenHeight - WindowHeight) / 2, WindowWidth, WindowHeight, 0,
                                        CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask,
                                        &attributes);
    XStoreName(display, window, "streicher-limit");
    XMapWindow(display, window);

    XGCValues values{};
    values.function = GXxor;
    values.foreground = White;
    values.subwindow_mode = IncludeInferiors;
    GC gc = XCreateGC(display, root, GCFunction | GCForeground | GCSubwindowMode, &values);

    const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    if (timer < 0) {
        return Fail("timerfd_create");
    }

    // A fixed start and step: the limit measures cost, not randomness.
    Disc disc{screenWidth / 3, screenHeight / 3, 7, 5};
    bool running = false;
    pollfd sources[2] = {{ConnectionNumber(display), POLLIN, 0}, {timer, POLLIN, 0}};
    for (;;) {
        // XPending also reads what poll saw arrive, so no event waits in Xlib's queue.
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ButtonPress) {
                running = !running;
                FillDisc(display, root, gc, disc);
                if (!ArmTimer(timer, running)) {
                    return Fail("timerfd_settime");
                }
            }
        }
        XFlush(display);
        if (poll(sources, 2, -1) < 0 && errno != EINTR) {
            return Fail("poll");
        }
        if ((sources[0].revents & (POLLERR | POLLHUP)) != 0) {
            std::fprintf(stderr, "streicher-limit: lost the display\n");
            return 1;
        }
        if ((sources[1].revents & POLLIN) != 0) {
            std::uint64_t expirations = 0;
            if (read(timer, &expirations, sizeof expirations) != sizeof expirations) {
                return Fail("read timer");
            }
            FillDisc(display, root, gc, disc);
            Bounce(disc.x, disc.stepX, screenWidth);
            Bounce(disc.y, disc.stepY, screenHeight);
            FillDisc(display, root, gc, disc);
        }
    }
}
