// The program's own logic: the window class TStreicher, its five event
// handlers and the screen painter they draw with. It is written against the
// platform layer only, so it runs unchanged on every backend.
//
// The road of one tick: Uhr fires, UhrTimer erases the disc at its old centre,
// moves the centre by the step, clamps and turns it at the screen's edges, and
// draws the disc at its new centre.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/Forms.h"
#include "platform/Graphics.h"
#include "platform/Timer.h"

using platform::TObject;

// Half the side of the disc's bounding square, in pixels.
inline constexpr std::int32_t DiscRadius = 30;
// A launch coordinate lies in LaunchInset .. extent - LaunchInset - 1.
inline constexpr std::int32_t LaunchInset = 25;
// After a tick each centre coordinate lies in EdgeMargin .. extent - EdgeMargin.
inline constexpr std::int32_t EdgeMargin = 31;
// A velocity component is Random(VelocityRange) - VelocityBias pixels a tick.
inline constexpr std::int32_t VelocityRange = 30;
inline constexpr std::int32_t VelocityBias = 4;

class TStreicher : public platform::TForm {
public:
    platform::TButton Sauron;
    platform::TTimer Uhr;

    TStreicher();
    ~TStreicher() override;

    void FormCreate(TObject* Sender);
    void FormDestroy(TObject* Sender);
    void FormMouseDown(TObject* Sender, platform::TMouseButton Button, platform::TShiftState Shift, int X,
                       int Y);
    void SauronClick(TObject* Sender);
    void UhrTimer(TObject* Sender);

    // The disc's state as the handlers keep it, for whoever drives them and
    // needs to look.
    struct TDiscState {
        std::int32_t DiscX, DiscY, StepX, StepY, ScreenWidth, ScreenHeight;
    };
    TDiscState State() const { return {DiscX, DiscY, StepX, StepY, ScreenWidth, ScreenHeight}; }
    bool SurfaceOpen() const { return ScreenDC != nullptr; }

private:
    void OpenScreen();
    void XorDisc(std::int32_t cx, std::int32_t cy);
    void CloseScreen();

    platform::HDC ScreenDC = nullptr;
    std::unique_ptr<platform::TCanvas> ScreenCanvas;

    std::int32_t DiscX = 0;
    std::int32_t DiscY = 0;
    std::int32_t StepX = 0;
    std::int32_t StepY = 0;
    std::int32_t ScreenWidth = 0;
    std::int32_t ScreenHeight = 0;
};

// The one main window.
extern TStreicher* Streicher;
