#pragma once

#include "harness/Xlib.h"

#include "harness/Geometry.h"
#include "harness/XConnection.h"

namespace e2e {

// Real input through XTest: the server handles these exactly as it would a
// mouse and a keyboard.
void MovePointer(const XConnection& x, Point to);
void PressButton(const XConnection& x, unsigned button);
void ReleaseButton(const XConnection& x, unsigned button);
void ClickAt(const XConnection& x, Point at, unsigned button = Button1);
void TapKey(const XConnection& x, KeySym key);

}  // namespace e2e
