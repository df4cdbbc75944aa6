/*
 * Gives tests a drawing target in memory: GDI draws through the device context while the test
 * reads the same pixels through a pointer. The constructor reports no failure, so Valid has to be
 * asked before the pixels are used. The object owns its handles and is not copyable, since two
 * copies would free them twice.
 */
#pragma once

#include "backends/win32/WindowsApi.h"

#include <cstdint>
#include <vector>

// A memory device context over a 32-bit bitmap whose pixels the test reads
// and writes directly, as 0xRRGGBB.
class GdiBitmap {
public:
    GdiBitmap(int width, int height) : width_(width), height_(height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;  // top-down rows
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
        original_ = SelectObject(dc_, bitmap_);
    }
    // The old bitmap goes back first, because GDI does not delete a bitmap that is still selected
    // into a context.
    ~GdiBitmap() {
        SelectObject(dc_, original_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    GdiBitmap(const GdiBitmap&) = delete;
    GdiBitmap& operator=(const GdiBitmap&) = delete;

    HDC Dc() const { return dc_; }
    bool Valid() const { return dc_ != nullptr && bitmap_ != nullptr; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    std::uint32_t At(int x, int y) const {
        // GDI may batch drawing calls, so they are flushed before the memory is read.
        GdiFlush();
        // Rows of 32-bit pixels need no padding, hence the plain index. The mask drops the unused
        // top byte.
        return bits_[y * width_ + x] & 0xFFFFFFu;
    }
    // A pattern in which every pixel differs from its neighbours and from white.
    void Pattern() {
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                // The mask keeps each channel at 0x7F or below; pixel (1, 0) becomes 0x257003.
                bits_[y * width_ + x] = (static_cast<std::uint32_t>(x * 37 + y * 11) * 0x010307u) & 0x7F7F7Fu;
            }
        }
    }
    std::vector<std::uint32_t> Pixels() const {
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                pixels.push_back(At(x, y));
            }
        }
        return pixels;
    }

private:
    int width_;
    int height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ original_ = nullptr;
    std::uint32_t* bits_ = nullptr;
};
