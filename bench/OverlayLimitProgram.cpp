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
#include <sys/ipc.h>
#include <sys/shm.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "LimitLoop.h"

namespace {

using limit::DiscSize;

constexpr const char* Program = "streicher-overlay-limit";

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
    const limit::Desktop desktop = limit::OpenDesktop(Program);
    if (desktop.display == nullptr) {
        return 1;
    }
    const auto [display, screen, root, screenWidth, screenHeight] = desktop;

    // A fixed start and step: the limit measures cost, not randomness.
    limit::Disc disc{screenWidth / 3, screenHeight / 3, 7, 5};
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
        std::fprintf(stderr, "%s: needs shared memory and 32-bit pixels\n", Program);
        return 1;
    }
    shared.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * DiscSize, IPC_CREAT | 0600);
    if (shared.shmid < 0) {
        return limit::Fail(Program, "shmget");
    }
    shared.shmaddr = image->data = static_cast<char*>(shmat(shared.shmid, nullptr, 0));
    XShmAttach(display, &shared);
    XSync(display, False);
    shmctl(shared.shmid, IPC_RMID, nullptr);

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

    return limit::RunLoop(
        display, Program,
        [&](bool running) {
            if (running) {
                show();
            } else {
                XUnmapWindow(display, overlay);
                shown = false;
            }
        },
        [&] {
            limit::Bounce(disc.x, disc.stepX, screenWidth);
            limit::Bounce(disc.y, disc.stepY, screenHeight);
            show();
        });
}
