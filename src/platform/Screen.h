#pragma once

namespace platform {

// The primary screen, in the coordinates GetDC(nullptr) draws in.
class TScreen {
public:
    int Width() const;
    int Height() const;
};

extern const TScreen Screen;

}  // namespace platform
