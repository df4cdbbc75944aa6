/*
 * Paces the repaints of the screen and makes its picture. A change raises Version and arms a
 * timer; when that fires, Repaint has AnswerCaptures serve the waiting captures and then completes
 * the frame callbacks. A capture's picture takes two steps: Composite blends the layer surfaces
 * over the background, upright, and AsTheOutputHoldsIt flips and turns the result into the
 * output's own pixels.
 */
#include "compositor/Scene.h"

#include <time.h>

#include "wlr-layer-shell-unstable-v1-server-protocol.h"

namespace e2e::compositor {
namespace {

constexpr int FrameMilliseconds = 16;

std::uint32_t Milliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

// src over dst, both premultiplied 0xAARRGGBB.
std::uint32_t Over(std::uint32_t src, std::uint32_t dst) {
    const std::uint32_t alpha = src >> 24;
    if (alpha == 0xFF) {
        return src;
    }
    if (alpha == 0) {
        return dst;
    }
    // The result is opaque, as what lies beneath always is, so the loop leaves out the alpha byte.
    std::uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t s = (src >> shift) & 0xFF;
        const std::uint32_t d = (dst >> shift) & 0xFF;
        // Half red 0x80800000 over blue 0xFF0000FF gives 0xFF80007F. The limit keeps a colour
        // larger than its alpha from spilling into the next channel.
        out |= std::min<std::uint32_t>(0xFF, s + d * (0xFF - alpha) / 0xFF) << shift;
    }
    return out;
}

int Repainted(void* scene) {
    static_cast<Scene*>(scene)->Repaint();
    return 0;
}

}  // namespace

void Scene::Changed() {
    ++Version;
    RepaintSoon();
}

void Scene::RepaintSoon() {
    // Changes within one interval share a repaint. Arming the timer again each time would push it
    // back for as long as changes kept coming.
    if (RepaintDue) {
        return;
    }
    if (RepaintTimer == nullptr) {
        // The timer fires once for each arming, so it is made once and kept. It holds the scene's
        // address.
        RepaintTimer = wl_event_loop_add_timer(Loop, Repainted, this);
    }
    wl_event_source_timer_update(RepaintTimer, FrameMilliseconds);
    RepaintDue = true;
}

void Scene::Repaint() {
    // Cleared first, so that a request made during the repaint arms the timer again.
    RepaintDue = false;
    AnswerCaptures(*this);
    const std::uint32_t now = Milliseconds();
    for (wl_resource* callback : FrameCallbacks) {
        wl_callback_send_done(callback, now);
        wl_resource_destroy(callback);
    }
    FrameCallbacks.clear();
}

std::vector<std::uint32_t> Scene::Composite() const {
    std::vector<std::uint32_t> screen = Background;
    const int width = PixelWidth();
    const int height = PixelHeight();
    // Goes from the lowest layer to the highest; within a layer, surfaces made later are drawn
    // over earlier ones.
    for (std::uint32_t layer = ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND; layer <= ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY;
         ++layer) {
        for (const LayerSurface* shown : Layers) {
            const Surface* surface = shown->Shown;
            if (surface == nullptr || shown->Current.Layer != layer || surface->Pixels.empty()) {
                continue;
            }
            // Its pixels, Scale / surface->Scale output pixels each.
            const int left = shown->Current.MarginLeft * Scale;
            const int top = shown->Current.MarginTop * Scale;
            // A buffer 200 pixels wide at surface scale 2 covers 100 output pixels at Scale 1 and
            // 300 at Scale 3.
            const int right = left + surface->Width * Scale / surface->Scale;
            const int bottom = top + surface->Height * Scale / surface->Scale;
            for (int y = std::max(top, 0); y < std::min(bottom, height); ++y) {
                // Takes the nearest pixel without smoothing: at Scale 2 and surface scale 1, rows
                // 0 to 3 read 0, 0, 1, 1. Counting from the unclipped top keeps a surface that
                // starts off the screen in its place.
                const int fromY = (y - top) * surface->Scale / Scale;
                for (int x = std::max(left, 0); x < std::min(right, width); ++x) {
                    const int fromX = (x - left) * surface->Scale / Scale;
                    std::uint32_t& pixel = screen[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                                  static_cast<std::size_t>(x)];
                    pixel = Over(surface->Pixels[static_cast<std::size_t>(fromY) *
                                                     static_cast<std::size_t>(surface->Width) +
                                                 static_cast<std::size_t>(fromX)],
                                 pixel);
                }
            }
        }
    }
    return screen;
}

std::vector<std::uint32_t> Scene::AsTheOutputHoldsIt(const std::vector<std::uint32_t>& screen) const {
    // A flip about the vertical axis first, then a quarter turn against the
    // clock for each 90 degrees.
    std::vector<std::uint32_t> pixels = screen;
    // Local copies, because each quarter turn swaps them.
    int width = PixelWidth();
    int height = PixelHeight();
    const auto at = [](std::vector<std::uint32_t>& image, int rowWidth, int x, int y) -> std::uint32_t& {
        return image[static_cast<std::size_t>(y) * static_cast<std::size_t>(rowWidth) + static_cast<std::size_t>(x)];
    };
    if ((Transform & WL_OUTPUT_TRANSFORM_FLIPPED) != 0) {
        std::vector<std::uint32_t> flipped(pixels.size());
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                at(flipped, width, width - 1 - x, y) = at(pixels, width, x, y);
            }
        }
        pixels = std::move(flipped);
    }
    // The low two bits are the number of quarter turns. In a picture 3 wide and 2 high, one turn
    // takes the top right pixel 2,0 to 0,0 of a picture 2 wide.
    for (std::uint32_t turns = Transform & 3u; turns > 0; --turns) {
        // What was at (x, y) goes to (y, width - 1 - x) of a picture height wide.
        std::vector<std::uint32_t> turned(pixels.size());
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                at(turned, height, y, width - 1 - x) = at(pixels, width, x, y);
            }
        }
        pixels = std::move(turned);
        std::swap(width, height);
    }
    return pixels;
}

}  // namespace e2e::compositor
