// The platform layer: the small set of toolkit pieces the program is written
// against (canvas, device context, timer, form, application, errors, random
// numbers). Everything here is plain C++; each backend (X11, Win32, in-memory)
// supplies the native side through the hooks declared in Backend.h.
#pragma once

#include <cstdint>

namespace platform {

// Base of everything that can be the sender of an event.
class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};

struct TColor {
    std::uint8_t Red = 0;
    std::uint8_t Green = 0;
    std::uint8_t Blue = 0;

    friend constexpr bool operator==(TColor, TColor) = default;
};

inline constexpr TColor clBlack{0, 0, 0};
inline constexpr TColor clWhite{255, 255, 255};
inline constexpr TColor clGreen{0, 128, 0};
// The platform's default text colour for window text.
inline constexpr TColor clWindowText{0, 0, 0};

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// Modifier keys and mouse buttons held while an event happens.
struct TShiftState {
    bool Shift = false;
    bool Alt = false;
    bool Ctrl = false;
    bool Left = false;
    bool Right = false;
    bool Middle = false;

    friend constexpr bool operator==(const TShiftState&, const TShiftState&) = default;
};

}  // namespace platform
