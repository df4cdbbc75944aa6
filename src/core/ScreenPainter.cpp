// The painter: the disc drawn straight onto the whole screen with an
// exclusive-or mix, so one and the same call draws it where the screen is clean
// and erases it where it is drawn. It keeps no copy of what lies beneath.
#include "core/Maler.h"

#include <utility>

#include "platform/DeviceContext.h"
#include "platform/SysUtils.h"

using namespace platform;

void TStreicher::OpenScreen() {
    ScreenDC = GetDC(nullptr);
    if (ScreenDC == nullptr) {
        RaiseLastOSError();
    }
    ScreenCanvas = std::make_unique<TCanvas>();
    ScreenCanvas->SetHandle(ScreenDC);
    ScreenCanvas->Brush.Color = clWhite;
    ScreenCanvas->Brush.Style = TBrushStyle::bsSolid;
    ScreenCanvas->Pen.Mode = TPenMode::pmXor;
}

void TStreicher::XorDisc(std::int32_t cx, std::int32_t cy) {
    ScreenCanvas->Ellipse(cx - DiscRadius, cy - DiscRadius, cx + DiscRadius, cy + DiscRadius);
}

void TStreicher::CloseScreen() {
    // The fields are emptied before the release: a context whose release
    // fails may be gone all the same, and the report of the failure runs the
    // message loop, whose ticks must reach neither it nor its canvas.
    const HDC dc = std::exchange(ScreenDC, nullptr);
    const std::unique_ptr<TCanvas> canvas = std::move(ScreenCanvas);
    if (ReleaseDC(nullptr, dc) != 1) {
        const std::uint32_t error = GetLastOSError();
        Uhr.SetEnabled(false);
        throw EOSError(error);
    }
}
