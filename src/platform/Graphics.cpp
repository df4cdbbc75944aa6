/*
 * Draws through a device context it does not own; SetHandle must supply a non-null one before
 * Ellipse.
 */
#include "platform/Graphics.h"

namespace platform {

void TCanvas::SetHandle(HDC handle) {
    handle_ = handle;
    // The new context has received no tools, so even an unchanged Pen and Brush must be selected
    // again.
    toolsSelected_ = false;
}

void TCanvas::Ellipse(int left, int top, int right, int bottom) {
    if (!toolsSelected_ || selectedPen_ != Pen || selectedBrush_ != Brush) {
        handle_->SelectTools(Pen, Brush);
        selectedPen_ = Pen;
        selectedBrush_ = Brush;
        toolsSelected_ = true;
    }
    handle_->Ellipse(left, top, right, bottom);
}

}  // namespace platform
