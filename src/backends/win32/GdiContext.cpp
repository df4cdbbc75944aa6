// The drawing layer on Windows: a device context drawn on with GDI's own
// ellipse and raster mixes.
#include "backends/win32/GdiContext.h"

#include <stdexcept>

#include "platform/SysUtils.h"

namespace win32 {
namespace {

// RGB puts red in the lowest byte: red 255, green 128, blue 0 become 0x000080FF.
COLORREF ToColorRef(platform::TColor colour) {
    return RGB(colour.Red, colour.Green, colour.Blue);
}

int RasterMix(platform::TPenMode mode) {
    switch (mode) {
    case platform::TPenMode::pmXor:
        // Drawing the same shape a second time with this mix brings back what was beneath.
        return R2_XORPEN;
    case platform::TPenMode::pmCopy:
        return R2_COPYPEN;
    }
    throw std::logic_error("unknown pen mode");
}

}  // namespace

GdiContext::~GdiContext() {
    // GDI deletes no object that a context still holds.
    DeselectTools();
    if (pen_ != nullptr) {
        DeleteObject(pen_);
    }
    if (brush_ != nullptr) {
        DeleteObject(brush_);
    }
}

void GdiContext::SelectTools(const platform::TPen& pen, const platform::TBrush& brush) {
    SelectPen(pen);
    SelectBrush(brush);
    // The mix belongs to the context, not to the pen, and governs the brush's filling as well as
    // the outline.
    if (SetROP2(dc_, RasterMix(pen.Mode)) == 0) {
        platform::RaiseLastOSError();
    }
}

void GdiContext::Ellipse(int left, int top, int right, int bottom) {
    // The leading :: reaches GDI's function; the bare name would find this method.
    if (!::Ellipse(dc_, left, top, right, bottom)) {
        platform::RaiseLastOSError();
    }
}

void GdiContext::Select(HGDIOBJ made, HGDIOBJ& original, HGDIOBJ& held) {
    const HGDIOBJ replaced = SelectObject(dc_, made);
    if (replaced == nullptr || replaced == HGDI_ERROR) {
        // DeleteObject may change the thread's last error, so the code is kept across it for
        // RaiseLastOSError to report.
        const DWORD error = GetLastError();
        DeleteObject(made);
        SetLastError(error);
        platform::RaiseLastOSError();
    }
    // Only the first replaced object is the context's own; later ones are tools made here and must
    // not be taken for it.
    if (original == nullptr) {
        original = replaced;
    }
    // The older tool can be deleted only now, when the new one has taken its place in the context.
    if (held != nullptr) {
        DeleteObject(held);
    }
    held = made;
}

void GdiContext::SelectPen(const platform::TPen& pen) {
    // psSolid is the only style there is.
    HPEN made = CreatePen(PS_SOLID, pen.Width, ToColorRef(pen.Color));
    if (made == nullptr) {
        platform::RaiseLastOSError();
    }
    // Select takes over the pen, even when it throws, so nothing is deleted here.
    Select(made, originalPen_, pen_);
}

void GdiContext::SelectBrush(const platform::TBrush& brush) {
    switch (brush.Style) {
    case platform::TBrushStyle::bsSolid: {
        HBRUSH made = CreateSolidBrush(ToColorRef(brush.Color));
        if (made == nullptr) {
            platform::RaiseLastOSError();
        }
        Select(made, originalBrush_, brush_);
        break;
    }
    }
}

bool GdiContext::DeselectTools() {
    // A null original means that no tool of this kind was ever selected, so there is nothing to
    // put back.
    if (originalPen_ != nullptr && SelectObject(dc_, originalPen_) == nullptr) {
        return false;
    }
    if (originalBrush_ != nullptr && SelectObject(dc_, originalBrush_) == nullptr) {
        return false;
    }
    return true;
}

}  // namespace win32
