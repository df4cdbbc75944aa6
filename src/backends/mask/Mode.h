// A screen mode: how the inverted pixels reach the screen. The X11 backend's
// context holds one and swaps it when a launch finds the desktop changed.
#pragma once

#include "backends/mask/InversionMask.h"

namespace mask {

class Mode {
public:
    Mode() = default;
    Mode(const Mode&) = delete;
    Mode& operator=(const Mode&) = delete;
    virtual ~Mode() = default;

    // Shows all the mask holds: the mode has just become the context's.
    virtual void Enter(const InversionMask& mask) = 0;
    // Takes all the mask holds off the screen: another mode takes over.
    virtual void Leave(const InversionMask& mask) = 0;
    // An ellipse just recorded, its rectangle in the mask's coordinates: a
    // mode that draws as the ellipses come draws it.
    virtual void Drawn(const Box& ellipse) = 0;
    // Once per turn of the event loop, after a handler's drawing, with the
    // box changed since the last call (empty when nothing changed).
    virtual void Present(const InversionMask& mask, const Box& changed) = 0;
};

}  // namespace mask
