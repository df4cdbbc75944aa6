/*
 * Builds the five-element Motif hint array from the form's description and stores it as a property
 * on the window.
 */
#include "backends/x11/window/FrameHints.h"

#include <array>

namespace x11 {
namespace {

// The Motif window manager's hint layout and bits.
constexpr long HintsFunctions = 1L << 0;
constexpr long HintsDecorations = 1L << 1;

constexpr long FunctionMove = 1L << 2;
constexpr long FunctionClose = 1L << 5;

constexpr long DecorationBorder = 1L << 1;
constexpr long DecorationTitle = 1L << 3;
constexpr long DecorationMenu = 1L << 4;

}  // namespace

void SetFrameHints(Display* display, Window window, const platform::TFormDescription& description) {
    // Moving, the border and the title are granted to every form; the system menu adds closing and
    // the menu. With it functions is 4 + 32 = 36 and decorations 2 + 8 + 16 = 26, without it 4 and
    // 10.
    long functions = FunctionMove;
    long decorations = DecorationBorder | DecorationTitle;
    switch (description.BorderStyle) {
        case platform::TFormBorderStyle::bsSingle:
            // Neither resize handles nor the resize function.
            break;
    }
    if (description.BorderIcons.SystemMenu) {
        functions |= FunctionClose;
        decorations |= DecorationMenu;
    }

    // flags, functions, decorations, input mode, status
    const std::array<long, 5> hints{HintsFunctions | HintsDecorations, functions, decorations, 0, 0};
    const Atom motifHints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    // Format 32 means an array of long to Xlib, even where long has 64 bits, so the elements must
    // not become int32_t.
    XChangeProperty(display, window, motifHints, motifHints, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(hints.data()), static_cast<int>(hints.size()));
}

}  // namespace x11
