#pragma once

#include "backends/mask/InversionMask.h"
#include "platform/DeviceContext.h"

namespace mask {

// The whole screen's device context, recording into a mask. The screen the
// program draws on is a box of the mask: its top-left corner is the origin of
// the program's coordinates, and nothing is recorded outside it.
class MaskContext : public platform::DeviceContext {
public:
    explicit MaskContext(Box screen) : screen_(screen) {}

    // What a mask can show: the exclusive-or of a white brush, which inverts
    // every pixel, and of a black pen, which changes none. Other tools throw
    // std::invalid_argument.
    void SelectTools(const platform::TPen& pen, const platform::TBrush& brush) override;
    void Ellipse(int left, int top, int right, int bottom) override;

    InversionMask& Mask() { return mask_; }
    // Moves the screen within the mask, as a launch finds it.
    void PlaceScreen(const Box& screen) { screen_ = screen; }

protected:
    // After an ellipse is recorded, with its rectangle in the mask's coordinates.
    virtual void Recorded(int left, int top, int right, int bottom) = 0;

private:
    InversionMask mask_;
    Box screen_;
};

}  // namespace mask
