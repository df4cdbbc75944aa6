// The disc run: launch, tick, stop and finish, as the window's event handlers.
#include "core/Maler.h"
#include "platform/Random.h"
#include "platform/Screen.h"

using namespace platform;

void TStreicher::FormCreate(TObject*) {
    Randomize();
}

void TStreicher::SauronClick(TObject*) {
    ScreenWidth = Screen.Width();
    ScreenHeight = Screen.Height();
    if (ScreenDC == nullptr) {
        OpenScreen();
    }
    DiscX = Random(ScreenWidth - 2 * LaunchInset) + LaunchInset;
    DiscY = Random(ScreenHeight - 2 * LaunchInset) + LaunchInset;
    StepX = Random(VelocityRange) - VelocityBias;
    StepY = Random(VelocityRange) - VelocityBias;
    XorDisc(DiscX, DiscY);
    Uhr.SetEnabled(true);
}

void TStreicher::UhrTimer(TObject*) {
    XorDisc(DiscX, DiscY);
    DiscX += StepX;
    DiscY += StepY;
    // A bounce clamps onto the bound and turns; it ignores the direction of
    // travel, so on a screen too small for both bounds the lower one wins.
    if (DiscX > ScreenWidth - EdgeMargin) {
        DiscX = ScreenWidth - EdgeMargin;
        StepX = -StepX;
    }
    if (DiscX < EdgeMargin) {
        DiscX = EdgeMargin;
        StepX = -StepX;
    }
    if (DiscY > ScreenHeight - EdgeMargin) {
        DiscY = ScreenHeight - EdgeMargin;
        StepY = -StepY;
    }
    if (DiscY < EdgeMargin) {
        DiscY = EdgeMargin;
        StepY = -StepY;
    }
    XorDisc(DiscX, DiscY);
}

void TStreicher::FormMouseDown(TObject*, TMouseButton, TShiftState, int, int) {
    Uhr.SetEnabled(false);
    if (ScreenDC != nullptr) {
        XorDisc(DiscX, DiscY);
    }
}

void TStreicher::FormDestroy(TObject*) {
    if (ScreenDC != nullptr) {
        CloseScreen();
    }
}
