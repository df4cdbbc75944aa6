/*
 * Tells the window manager which frame a form wants, by writing its border style and border icons
 * as one property on the window. Most choices set a function bit and its decoration bit together,
 * so that what the frame shows matches what it lets the user do.
 */
#include "backends/x11/FrameHints.h"

#include <array>

namespace x11 {
namespace {

// The Motif window manager's hint layout and bits.
constexpr long HintsFunctions = 1L << 0;
constexpr long HintsDecorations = 1L << 1;

// Bit 0 is left out of both sets: in Motif it means all, and turns the other bits into exceptions.
constexpr long FunctionResize = 1L << 1;
constexpr long FunctionMove = 1L << 2;
constexpr long FunctionMinimize = 1L << 3;
constexpr long FunctionMaximize = 1L << 4;
constexpr long FunctionClose = 1L << 5;

constexpr long DecorationBorder = 1L << 1;
constexpr long DecorationResizeHandles = 1L << 2;
constexpr long DecorationTitle = 1L << 3;
constexpr long DecorationMenu = 1L << 4;
constexpr long DecorationMinimize = 1L << 5;
constexpr long DecorationMaximize = 1L << 6;

}  // namespace

void SetFrameHints(Display* display, Window window, const platform::TFormDescription& description) {
    const bool sizeable = description.BorderStyle == platform::TFormBorderStyle::bsSizeable;
    const platform::TBorderIcons& icons = description.BorderIcons;

    // A form that is not sizeable, with system menu and minimize only, gets functions 4 + 32 + 8 =
    // 44 and decorations 2 + 8 + 16 + 32 = 58.
    long functions = FunctionMove;
    long decorations = DecorationBorder | DecorationTitle;
    if (sizeable) {
        functions |= FunctionResize;
        decorations |= DecorationResizeHandles;
    }
    if (icons.SystemMenu) {
        functions |= FunctionClose;
        decorations |= DecorationMenu;
    }
    if (icons.Minimize) {
        functions |= FunctionMinimize;
        decorations |= DecorationMinimize;
    }
    if (icons.Maximize) {
        functions |= FunctionMaximize;
        decorations |= DecorationMaximize;
    }

    // flags, functions, decorations, input mode, status
    const std::array<long, 5> hints{HintsFunctions | HintsDecorations, functions, decorations, 0, 0};
    const Atom motifHints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    // Xlib takes format 32 data as an array of long, even where long has 64 bits, and counts
    // elements, not bytes.
    XChangeProperty(display, window, motifHints, motifHints, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(hints.data()), static_cast<int>(hints.size()));
}

}  // namespace x11
