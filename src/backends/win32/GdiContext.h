#pragma once

#include "backends/win32/WindowsApi.h"

#include "platform/DeviceContext.h"
#include "platform/Graphics.h"

namespace win32 {

// A GDI device context seen through the platform's DeviceContext. It makes a
// pen and a brush for every SelectTools, which the canvas calls only when its
// tools change, and gives the context back its own ones before they are
// deleted.
class GdiContext : public platform::DeviceContext {
public:
    GdiContext(HWND window, HDC dc) : window_(window), dc_(dc) {}
    ~GdiContext() override;

    HWND Window() const { return window_; }
    HDC Handle() const { return dc_; }

    void SelectTools(const platform::TPen& pen, const platform::TBrush& brush) override;
    void Ellipse(int left, int top, int right, int bottom) override;

    // Puts the context's own pen and brush back, so that it can be released
    // with nothing of ours selected into it. False when GDI refuses.
    bool DeselectTools();

private:
    void SelectPen(const platform::TPen& pen);
    void SelectBrush(const platform::TBrush& brush);
    // Selects made into the context, keeping the context's own object the
    // first time, and holds it in place of the object held before. On
    // failure made is deleted and the OS error raised.
    void Select(HGDIOBJ made, HGDIOBJ& original, HGDIOBJ& held);

    HWND window_;
    HDC dc_;
    // The objects made here.
    HGDIOBJ pen_ = nullptr;
    HGDIOBJ brush_ = nullptr;
    HGDIOBJ originalPen_ = nullptr;
    HGDIOBJ originalBrush_ = nullptr;
};

}  // namespace win32
