/*
 * Asks the backend on each call and caches nothing, so sizes follow its last look at the desktop.
 */
#include "platform/Screen.h"

#include "platform/Backend.h"

namespace platform {

int TScreen::Width() const {
    return backend::ScreenWidth();
}

int TScreen::Height() const {
    return backend::ScreenHeight();
}

const TScreen Screen;

}  // namespace platform
