#pragma once

#include "platform/DeviceContext.h"
#include "platform/Types.h"

namespace platform {

enum class TBrushStyle { bsSolid };
enum class TPenStyle { psSolid };
// How a drawn pixel combines with the pixel already on the surface.
enum class TPenMode { pmCopy, pmXor };

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = TBrushStyle::bsSolid;

    friend constexpr bool operator==(const TBrush&, const TBrush&) = default;
};

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = TPenStyle::psSolid;
    TPenMode Mode = TPenMode::pmCopy;

    friend constexpr bool operator==(const TPen&, const TPen&) = default;
};

// A canvas draws on whatever device context its Handle names. Pen and brush
// are plain fields; the canvas hands them to the device context only when they
// differ from what the context last received, so repeated drawing with fixed
// settings costs the context nothing but the shape itself.
class TCanvas : public TObject {
public:
    TBrush Brush;
    TPen Pen;

    void SetHandle(HDC handle);

    // Fills and outlines the ellipse inscribed in the rectangle. Left and top
    // are inside the shape, right and bottom outside.
    void Ellipse(int left, int top, int right, int bottom);

private:
    HDC handle_ = nullptr;
    bool toolsSelected_ = false;
    TPen selectedPen_;
    TBrush selectedBrush_;
};

}  // namespace platform
