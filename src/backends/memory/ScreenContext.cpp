/*
 * Hands out device contexts for the screen and takes them back, the desktop's registry owning them
 * in between. A MemoryContext remembers the selected tools and passes them with each ellipse to
 * the current desktop's Screen, so SelectTools belongs before Ellipse. Failed calls return null or
 * 0 and leave a code in LastError.
 */
#include "backends/memory/MemoryDesktop.h"
#include "platform/Backend.h"
#include "platform/Graphics.h"

namespace memory {
namespace {

// An invalid handle: only the screen's context exists here.
constexpr std::uint32_t InvalidHandle = 6;

class MemoryContext : public platform::DeviceContext {
public:
    void SelectTools(const platform::TPen& pen, const platform::TBrush& brush) override {
        pen_ = pen;
        brush_ = brush;
    }
    void Ellipse(int left, int top, int right, int bottom) override {
        Desktop::Current().Screen.Ellipse(left, top, right, bottom, pen_, brush_);
    }

private:
    platform::TPen pen_;
    platform::TBrush brush_;
};

}  // namespace
}  // namespace memory

namespace platform::backend {

using memory::Desktop;

HDC GetDC(HWND window) {
    Desktop& desktop = Desktop::Current();
    ++desktop.GetDCCalls;
    // Checked ahead of the armed failure, so a request for a window does not use that up.
    if (window != nullptr) {
        desktop.LastError = memory::InvalidHandle;
        return nullptr;
    }
    if (desktop.TakeGetDCFailure()) {
        return nullptr;
    }
    if (desktop.ScreenContexts) {
        return desktop.Contexts.Add(desktop.ScreenContexts());
    }
    return desktop.Contexts.Add(std::make_unique<memory::MemoryContext>());
}

int ReleaseDC(HWND window, HDC dc) {
    Desktop& desktop = Desktop::Current();
    // The armed failure comes before any check of the handle, and the context stays registered, so
    // OpenContexts still counts it.
    if (desktop.TakeReleaseDCFailure()) {
        return 0;
    }
    if (window != nullptr || desktop.Contexts.Find(dc) == nullptr) {
        desktop.LastError = memory::InvalidHandle;
        return 0;
    }
    desktop.Contexts.Remove(dc);
    return 1;
}

}  // namespace platform::backend
