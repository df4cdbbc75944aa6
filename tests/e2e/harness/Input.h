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

// Where the server has the pointer, on the root.
Point PointerPosition(const XConnection& x);

// A press and release sent to a window as events of the test's own, at a
// point of the window. For an X server where XTest cannot be used: Xwayland
// on a compositor that gives it no pointer ends when XTest moves one.
void SendClick(const XConnection& x, Window window, Point inWindow, unsigned button = Button1);

}  // namespace e2e
