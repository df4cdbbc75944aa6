// The benchmark's and the soak's eyes and hands on the X server: it starts a
// program and times it to its first mapped window, clicks with XTest as a
// user would, and watches the root window for discs. It only observes: the
// program under test is never instrumented.
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

DisplayHandle OpenDisplay() {
    DisplayHandle display(XOpenDisplay(nullptr));
    if (!display) {
        throw std::runtime_error("cannot open display");
    }
    return display;
}

struct Rectangle {
    int left;
    int top;
    int width;
    int height;
    bool Contains(int x, int y) const { return x >= left && x < left + width && y >= top && y < top + height; }
};

Rectangle WindowOnRoot(Display* display, Window window) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0) {
        throw std::runtime_error("no such window");
    }
    int left = 0;
    int top = 0;
    Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &left, &top, &child);
    return {left, top, attributes.width, attributes.height};
}

// Forks and executes the command, then waits for its first top-level window
// to be mapped; prints the child's pid, the window and the milliseconds from
// the fork. Then waits for the child to end and prints how it ended.
int Launch(char** command) {
    DisplayHandle display = OpenDisplay();
    const Window root = DefaultRootWindow(display.get());
    // The bits of a window's id that tell its client. The server's own
    // windows have none: among them the composite overlay window, which a
    // compositing manager maps as it starts, perhaps just after the launch.
    const Window clientBits = ~Window{xcb_get_setup(XGetXCBConnection(display.get()))->resource_id_mask};
    XSelectInput(display.get(), root, SubstructureNotifyMask);
    XSync(display.get(), False);

    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child < 0) {
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    }
    if (child == 0) {
        execvp(command[0], command);
        std::fprintf(stderr, "streicher-probe: %s: %s\n", command[0], std::strerror(errno));
        _exit(127);
    }
    for (;;) {
        XEvent event;
        XNextEvent(display.get(), &event);
        if (event.type == MapNotify && event.xmap.event == root && (event.xmap.window & clientBits) != 0) {
            const double milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            std::printf("%d 0x%lx %.3f\n", child, event.xmap.window, milliseconds);
            std::fflush(stdout);
            break;
        }
    }
    display.reset();
    int status = 0;
    if (waitpid(child, &status, 0) < 0) {
        throw std::runtime_error(std::string("waitpid: ") + std::strerror(errno));
    }
    if (WIFSIGNALED(status)) {
        std::printf("ended by signal %d\n", WTERMSIG(status));
    } else {
        std::printf("exited with %d\n", WEXITSTATUS(status));
    }
    return 0;
}

// Presses and releases the first mouse button at a point of the window.
void Click(Display* display, Window window, int x, int y) {
    const Rectangle place = WindowOnRoot(display, window);
    XTestFakeMotionEvent(display, -1, place.left + x, place.top + y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
}

Rectangle PrimaryMonitor(Display* display) {
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
    Rectangle primary{0, 0, DisplayWidth(display, DefaultScreen(display)),
                      DisplayHeight(display, DefaultScreen(display))};
    for (int index = 0; index < count; ++index) {
        if (monitors[index].primary || index == 0) {
            primary = {monitors[index].x, monitors[index].y, monitors[index].width, monitors[index].height};
        }
        if (monitors[index].primary) {
            break;
        }
    }
    XRRFreeMonitors(monitors);
    return primary;
}

struct RootImage {
    struct ImageDestroyer {
        void operator()(XImage* image) const { XDestroyImage(image); }
    };
    std::unique_ptr<XImage, ImageDestroyer> image;
    RootImage(Display* display, const Rectangle& screen)
        : image(XGetImage(display, DefaultRootWindow(display), 0, 0, screen.width, screen.height, AllPlanes, ZPixmap)) {
        if (!image) {
            throw std::runtime_error("XGetImage of the root window failed");
        }
    }
    unsigned long Pixel(int x, int y) const { return XGetPixel(image.get(), x, y); }
};

// Clicks the button at (buttonX, buttonY) of the window, then samples the
// root window and compares it with how it looked before the click. Whatever
// changed outside the window is disc: it must fit one disc and keep off the
// primary monitor's outermost pixel, as every disc after a tick does.
int WatchDiscs(Display* display, Window window, int buttonX, int buttonY, double seconds, int intervalMs) {
    constexpr int DiscSize = 60;
    const Rectangle screen{0, 0, DisplayWidth(display, DefaultScreen(display)),
                           DisplayHeight(display, DefaultScreen(display))};
    const Rectangle monitor = PrimaryMonitor(display);
    const Rectangle own = WindowOnRoot(display, window);
    const RootImage before(display, screen);
    Click(display, window, buttonX, buttonY);

    int samples = 0;
    int seen = 0;
    int moves = 0;
    int faults = 0;
    int lastLeft = -1;
    int lastTop = -1;
    const Clock::time_point end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    // The first sample waits for a tick, as the launch may reach past the bounds.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::max(intervalMs, 500)));
    while (Clock::now() < end) {
        const RootImage now(display, screen);
        int left = screen.width;
        int top = screen.height;
        int right = -1;
        int bottom = -1;
        for (int y = 0; y < screen.height; ++y) {
            for (int x = 0; x < screen.width; ++x) {
                if (!own.Contains(x, y) && now.Pixel(x, y) != before.Pixel(x, y)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        ++samples;
        if (right >= 0) {
            ++seen;
            const bool oneDisc = right - left < DiscSize && bottom - top < DiscSize;
            const bool inside = left > monitor.left && right < monitor.left + monitor.width - 1 && top > monitor.top &&
                                bottom < monitor.top + monitor.height - 1;
            if (!oneDisc || !inside) {
                ++faults;
                std::printf("fault: changed pixels span %d,%d .. %d,%d on a monitor %dx%d+%d+%d\n", left, top, right,
                            bottom, monitor.width, monitor.height, monitor.left, monitor.top);
            }
            if (left != lastLeft || top != lastTop) {
                ++moves;
            }
            lastLeft = left;
            lastTop = top;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
    }
    std::printf("samples %d seen %d moved %d faults %d\n", samples, seen, moves, faults);
    std::fflush(stdout);
    return faults == 0 && seen * 2 > samples && moves * 2 > seen ? 0 : 1;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: streicher-probe launch COMMAND...\n"
                 "       streicher-probe click WINDOW X Y\n"
                 "       streicher-probe watch WINDOW BUTTON_X BUTTON_Y SECONDS INTERVAL_MS\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::string action = argc > 1 ? argv[1] : "";
        if (action == "launch" && argc > 2) {
            return Launch(argv + 2);
        }
        if (action == "click" && argc == 5) {
            DisplayHandle display = OpenDisplay();
            Click(display.get(), std::stoul(argv[2], nullptr, 0), std::stoi(argv[3]), std::stoi(argv[4]));
            return 0;
        }
        if (action == "watch" && argc == 7) {
            DisplayHandle display = OpenDisplay();
            return WatchDiscs(display.get(), std::stoul(argv[2], nullptr, 0), std::stoi(argv[3]), std::stoi(argv[4]),
                              std::stod(argv[5]), std::stoi(argv[6]));
        }
        return Usage();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "streicher-probe: %s\n", error.what());
        return 1;
    }
}
