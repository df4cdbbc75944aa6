/*
 * Copies a window's pixels out of the X server and looks for them in a compositor's shot.
 * ShowsWindowWhereItIs checks the one expected place at any whole scale and skips pixels near a
 * colour edge; WhereShown searches the whole shot at scale 1 for an exact match.
 */
#include "harness/WindowPixels.h"

#include <stdexcept>

#include "harness/Windows.h"

namespace e2e {
namespace {

// A pixel on the window's rim never counts, since one of its neighbours lies outside the area.
bool AmidItsOwnColour(const Image& image, Point p) {
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const Point neighbour{p.X + dx, p.Y + dy};
            if (!image.Area.Contains(neighbour) || image.At(neighbour) != image.At(p)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

// The window has to be viewable, or the server answers XGetImage with a BadMatch error. The
// request is in the window's own coordinates, while the resulting Image carries its root
// coordinates.
Image WindowPixels(const XConnection& x, Window window) {
    const Rect client = ClientRect(x, window);
    XImage* shot = XGetImage(x.Get(), window, 0, 0, static_cast<unsigned>(client.Width()),
                             static_cast<unsigned>(client.Height()), AllPlanes, ZPixmap);
    if (shot == nullptr) {
        throw std::runtime_error("XGetImage of the window failed");
    }
    Image image{client, {}};
    for (int y = 0; y < client.Height(); ++y) {
        for (int x0 = 0; x0 < client.Width(); ++x0) {
            // The top byte may hold padding or alpha, which would make equal colours differ from a
            // shot's 0xRRGGBB.
            image.Pixels.push_back(static_cast<std::uint32_t>(XGetPixel(shot, x0, y)) & 0xffffffu);
        }
    }
    XDestroyImage(shot);
    return image;
}

::testing::AssertionResult ShowsWindowWhereItIs(const Image& shot, const Image& window, int scale) {
    int compared = 0;
    int differing = 0;
    for (int y = window.Area.Top; y < window.Area.Bottom; ++y) {
        for (int x = window.Area.Left; x < window.Area.Right; ++x) {
            const Point own{x, y};
            const Point shown{x * scale + scale / 2, y * scale + scale / 2};
            // The sample is the middle of the pixel's block on the output: at scale 2, X's 10,4 is
            // looked up at 21,9; at scale 3, at 31,13.
            if (!AmidItsOwnColour(window, own) || !shot.Area.Contains(shown)) {
                continue;
            }
            ++compared;
            differing += shot.At(shown) != window.At(own) ? 1 : 0;
        }
    }
    // No pixel compared is a failure too, or a window wholly outside the shot would pass as shown.
    if (compared == 0 || differing != 0) {
        return ::testing::AssertionFailure() << differing << " of the " << compared
                                             << " pixels compared differ from the window's own at "
                                             << window.Area;
    }
    return ::testing::AssertionSuccess();
}

// Goes row by row, so the topmost place wins, then the leftmost. A window larger than the shot
// leaves the loops without a turn and gives nullopt.
std::optional<Point> WhereShown(const Image& shot, const Image& window) {
    const int width = window.Area.Width();
    const int height = window.Area.Height();
    for (int top = shot.Area.Top; top + height <= shot.Area.Bottom; ++top) {
        for (int left = shot.Area.Left; left + width <= shot.Area.Right; ++left) {
            bool all = true;
            for (int y = 0; y < height && all; ++y) {
                for (int x = 0; x < width && all; ++x) {
                    all = shot.At({left + x, top + y}) == window.At({window.Area.Left + x, window.Area.Top + y});
                }
            }
            if (all) {
                return Point{left, top};
            }
        }
    }
    return std::nullopt;
}

}  // namespace e2e
