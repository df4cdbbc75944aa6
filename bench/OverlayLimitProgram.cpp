// The limit of the overlay mode: the least an X program has to do to show
// what Streicher shows under a compositor. It maps a plain 168 x 76 window
// and, between a press on that window and the next, moves a 60 x 60
// override-redirect window, shaped as the disc and taking no input, every
// 50 ms; its pixels are the screen beneath, read with XShmGetImage and
// inverted. Where the disc stood a tick ago, the root gives back the disc's
// own pixels, so there it takes what lay beneath then. It needs a 24-bit
// TrueColor screen and a server with shared memory, as the benchmark's has.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/shape.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int WindowWidth = 168;
constexpr int WindowHeight = 76;
constexpr unsigned long Green = 0x008000;
constexpr int DiscSize = 60;
constexpr int EdgeMargin = 31;
constexpr long TickNanoseconds = 50'000'000;

int Fail(const char* what) {
    std::fprintf(stderr, "streicher-overlay-limit: %s: %s\n", what, std::strerror(errno));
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

// The disc's rows as runs, [left, right) in the box's coordinates: the
// pixels whose centres lie inside the inscribed circle.
std::array<std::array<int, 2>, DiscSize> DiscRows() {
    std::array<std::array<int, 2>, DiscSize> rows{};
    constexpr double radius = DiscSize / 2.0;
    for (int y = 0; y < DiscSize; ++y) {
        const double dy = y + 0.5 - radius;
        int left = DiscSize;
        int right = 0;
        for (int x = 0; x < DiscSize; ++x) {
            const double dx = x + 0.5 - radius;
            if (dx * dx + dy * dy <= radius * radius) {
                left = left < x ? left : x;
                right = x + 1;
            }
        }
        rows[static_cast<std::size_t>(y)] = {left, right};
    }
    return rows;
}

}  // namespace

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "streicher-overlay-limit: cannot open display\n");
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
    XStoreName(display, window, "streicher-overlay-limit");
    XMapWindow(display, window);

    // A fixed start and step: the limit measures cost, not randomness.
    Disc disc{screenWidth / 3, screenHeight / 3, 7, 5};
    XSetWindowAttributes overlayAttributes{};
    overlayAttributes.override_redirect = True;
    const Window overlay = XCreateWindow(display, root, disc.Left(), disc.Top(), DiscSize, DiscSize, 0,
                                         CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect,
                                         &overlayAttributes);
    const auto rows = DiscRows();
    std::vector<XRectangle> shape;
    for (int y = 0; y < DiscSize; ++y) {
        const auto [left, right] = rows[static_cast<std::size_t>(y)];
        shape.push_back({static_cast<short>(left), static_cast<short>(y), static_cast<unsigned short>(right - left), 1});
    }
    XShapeCombineRectangles(display, overlay, ShapeBounding, 0, 0, shape.data(), static_cast<int>(shape.size()),
                            ShapeSet, YXBanded);
    XShapeCombineRectangles(display, overlay, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    GC gc = XCreateGC(display, overlay, 0, nullptr);

    XShmSegmentInfo shared{};
    XImage* image = XShmCreateImage(display, DefaultVisual(display, screen),
                                    static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap, nullptr, &shared,
                                    DiscSize, DiscSize);
    if (image == nullptr || image->bits_per_pixel != 32) {
        std::fprintf(stderr, "streicher-overlay-limit: needs shared memory and 32-bit pixels\n");
        return 1;
    }
    shared.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * DiscSize, IPC_CREAT | 0600);
    if (shared.shmid < 0) {
        return Fail("shmget");
    }
    shared.shmaddr = image->data = static_cast<char*>(shmat(shared.shmid, nullptr, 0));
    XShmAttach(display, &shared);
    XSync(display, False);
    shmctl(shared.shmid, IPC_RMID, nullptr);

    const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    if (timer < 0) {
        return Fail("timerfd_create");
    }

    // What lies beneath the disc where it stood last.
    std::vector<std::uint32_t> beneath(DiscSize * DiscSize);
    int shownLeft = 0;
    int shownTop = 0;
    bool shown = false;
    const auto show = [&] {
        XShmGetImage(display, root, image, disc.Left(), disc.Top(), AllPlanes);
        for (int y = 0; y < DiscSize; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(image->data + y * image->bytes_per_line);
            for (int x = 0; x < DiscSize; ++x) {
                const int oldX = disc.Left() + x - shownLeft;
                const int oldY = disc.Top() + y - shownTop;
                const bool underOld = shown && oldX >= 0 && oldX < DiscSize && oldY >= 0 && oldY < DiscSize &&
                                      oldX >= rows[static_cast<std::size_t>(oldY)][0] &&
                                      oldX < rows[static_cast<std::size_t>(oldY)][1];
                if (underOld) {
                    row[x] = beneath[static_cast<std::size_t>(oldY * DiscSize + oldX)];
                }
            }
        }
        for (int y = 0; y < DiscSize; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(image->data + y * image->bytes_per_line);
            for (int x = 0; x < DiscSize; ++x) {
                beneath[static_cast<std::size_t>(y * DiscSize + x)] = row[x];
                row[x] ^= 0xFFFFFF;
            }
        }
        XMoveWindow(display, overlay, disc.Left(), disc.Top());
        if (!shown) {
            XMapRaised(display, overlay);
        }
        XShmPutImage(display, overlay, gc, image, 0, 0, 0, 0, DiscSize, DiscSize, False);
        shownLeft = disc.Left();
        shownTop = disc.Top();
        shown = true;
    };

    bool running = false;
    pollfd sources[2] = {{ConnectionNumber(display), POLLIN, 0}, {timer, POLLIN, 0}};
    for (;;) {
        // XPending also reads what poll saw arrive, so no event waits in Xlib's queue.
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ButtonPress) {
                running = !running;
                if (running) {
                    show();
                } else {
                    XUnmapWindow(display, overlay);
                    shown = false;
                }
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
            std::fprintf(stderr, "streicher-overlay-limit: lost the display\n");
            return 1;
        }
        if ((sources[1].revents & POLLIN) != 0) {
            std::uint64_t expirations = 0;
            if (read(timer, &expirations, sizeof expirations) != sizeof expirations) {
                return Fail("read timer");
            }
            Bounce(disc.x, disc.stepX, screenWidth);
            Bounce(disc.y, disc.stepY, screenHeight);
            show();
        }
    }
}
