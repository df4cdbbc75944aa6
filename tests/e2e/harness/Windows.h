#pragma once

#include "harness/Xlib.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "harness/Geometry.h"
#include "harness/Screenshot.h"
#include "harness/XConnection.h"

namespace e2e {

// Viewable windows anywhere in the tree whose WM_NAME is title; under a window
// manager these are the clients inside its frames.
std::vector<Window> ViewableWindowsNamed(const XConnection& x, const std::string& title);
// Every viewable window that carries a WM_NAME, with the name.
std::vector<std::pair<Window, std::string>> ViewableNamedWindows(const XConnection& x);
// Polls quickly until exactly one such window is viewable.
Window WaitForWindow(const XConnection& x, const std::string& title, std::chrono::milliseconds timeout);

// The window's inside, in root coordinates.
Rect ClientRect(const XConnection& x, Window window);
bool WindowIsViewable(const XConnection& x, Window window);
// The program's own windows that show discs (override-redirect, of class
// "streicher"), bottom to top.
std::vector<Window> ProgramOverlays(const XConnection& x);
// The topmost of them, if there is one.
std::optional<Window> ProgramOverlay(const XConnection& x);

// The program's window as its design draws it, 168 pixels wide at 96 dpi:
// a point of the design, scaled as the window is and placed in client.
Point InClient(const Rect& client, Point design);
inline constexpr Rect SauronInDesign{48, 24, 48 + 60, 24 + 20};
inline constexpr Point SauronCentreInDesign{(SauronInDesign.Left + SauronInDesign.Right) / 2,
                                            (SauronInDesign.Top + SauronInDesign.Bottom) / 2};
// A point of the client area beside the button.
inline constexpr Point BesideSauronInDesign{10, 10};

// A property as 32-bit items (format 32 comes back as longs from Xlib).
std::optional<std::vector<long>> LongProperty(const XConnection& x, Window window, const char* name);

// What a window manager's close box does: asks the client to close.
void SendDeleteWindow(const XConnection& x, Window window);
// Places a window; only works where no window manager is in the way.
void MoveWindow(const XConnection& x, Window window, Point topLeft);

// A plain window of the test's own, as another client on the desktop.
class OwnWindow {
public:
    OwnWindow(const XConnection& x, Rect area, std::uint32_t colour);
    OwnWindow(const OwnWindow&) = delete;
    OwnWindow& operator=(const OwnWindow&) = delete;
    ~OwnWindow();

private:
    const XConnection& x_;
    Window window_;
};

}  // namespace e2e
