#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "backends/memory/MemoryDesktop.h"
#include "core/Maler.h"

// A patterned background, so that an XOR shows as something other than a copy
// of white or an inversion of black.
inline memory::Pixel Pattern(int x, int y) {
    auto h = static_cast<std::uint32_t>(x) * 0x9E3779B1u ^ static_cast<std::uint32_t>(y) * 0x85EBCA77u;
    h ^= h >> 13;
    return h & 0xFFFFFFu;
}

inline void PaintPattern(memory::MemoryScreen& screen) {
    for (int y = 0; y < screen.Height(); ++y) {
        for (int x = 0; x < screen.Width(); ++x) {
            screen.Set(x, y, Pattern(x, y));
        }
    }
}

// The pixels a 60-pixel disc at (cx, cy) covers, and of those the outline that
// the pen draws: pixel centres within 30 pixels of the disc's centre.
inline bool InDisc(int cx, int cy, int x, int y) {
    const long dx = 2L * (x - cx) + 1;
    const long dy = 2L * (y - cy) + 1;
    return dx * dx + dy * dy <= 3600;
}

inline bool OnDiscOutline(int cx, int cy, int x, int y) {
    return InDisc(cx, cy, x, y) && (!InDisc(cx, cy, x - 1, y) || !InDisc(cx, cy, x + 1, y) ||
                                    !InDisc(cx, cy, x, y - 1) || !InDisc(cx, cy, x, y + 1));
}

// The background with the discs at the given centres XOR-drawn once each.
using Discs = std::vector<std::pair<int, int>>;

inline memory::MemoryScreen ExpectedScreen(int width, int height, const Discs& discs) {
    memory::MemoryScreen screen(width, height);
    PaintPattern(screen);
    for (auto [cx, cy] : discs) {
        for (int y = std::max(0, cy - 30); y < std::min(height, cy + 30); ++y) {
            for (int x = std::max(0, cx - 30); x < std::min(width, cx + 30); ++x) {
                if (InDisc(cx, cy, x, y) && !OnDiscOutline(cx, cy, x, y)) {
                    screen.Set(x, y, screen.At(x, y) ^ 0xFFFFFFu);
                }
            }
        }
    }
    return screen;
}

// A desktop with a patterned screen and the window on it.
class DesktopTest : public ::testing::Test {
protected:
    void MakeDesktop(int width, int height) {
        window.reset();
        desktop = &memory::Desktop::Reset(width, height);
        PaintPattern(desktop->Screen);
        window = std::make_unique<TStreicher>();
    }

    void SetUp() override { MakeDesktop(200, 150); }
    void TearDown() override { window.reset(); }

    // A launch whose four random numbers are given.
    void Launch(int x, int y, int stepX, int stepY) {
        desktop->ScriptRandom({x, y, stepX, stepY});
        window->SauronClick(nullptr);
    }
    // A launch that puts the disc at (discX, discY) with the given velocity.
    // On a screen of 50 pixels or less the position's draw has no choice.
    void LaunchAt(int discX, int discY, int stepX, int stepY) {
        if (desktop->ReportedWidth() > 50) {
            desktop->ScriptRandom({discX - 25});
        }
        if (desktop->ReportedHeight() > 50) {
            desktop->ScriptRandom({discY - 25});
        }
        desktop->ScriptRandom({stepX + 4, stepY + 4});
        window->SauronClick(nullptr);
    }
    void Stop() { window->FormMouseDown(nullptr, platform::TMouseButton::mbLeft, {}, 10, 10); }

    bool ScreenIs(const Discs& discs) const {
        return desktop->Screen.Pixels() ==
               ExpectedScreen(desktop->Screen.Width(), desktop->Screen.Height(), discs).Pixels();
    }

    memory::Desktop* desktop = nullptr;
    std::unique_ptr<TStreicher> window;
};
