// The painter: the disc drawn straight onto the whole screen with an
// exclusive-or mix, so one and the same call draws it where the screen is clean
// and erases it where it is drawn. It keeps no copy of what lies beneath.
#include "core/Maler.h"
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
    if (ReleaseDC(nullptr, ScreenDC) != 1) {
        RaiseLastOSError();
    }
    ScreenCanvas.reset();
    ScreenDC = nullptr;
}
