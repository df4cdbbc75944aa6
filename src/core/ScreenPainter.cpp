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
    const bool released = ReleaseDC(nullptr, ScreenDC) == 1;
    const std::uint32_t error = released ? 0 : GetLastOSError();
    // A context whose release failed may be gone all the same, and the
    // report of the failure runs the message loop: neither the canvas nor a
    // tick may reach it afterwards.
    ScreenCanvas.reset();
    ScreenDC = nullptr;
    if (!released) {
        Uhr.SetEnabled(false);
        throw EOSError(error);
    }
}
