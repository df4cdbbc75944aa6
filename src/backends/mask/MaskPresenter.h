#pragma once

#include "backends/mask/InversionMask.h"

namespace mask {

// Shows an inversion mask on a screen: each set pixel as the inversion of
// what lies beneath it. The backend calls Present once per turn of its event
// loop with the box TakeChange gave, when it is not empty.
class MaskPresenter {
public:
    MaskPresenter() = default;
    MaskPresenter(const MaskPresenter&) = delete;
    MaskPresenter& operator=(const MaskPresenter&) = delete;
    virtual ~MaskPresenter() = default;

    virtual void Present(const InversionMask& mask, const Box& changed) = 0;
};

}  // namespace mask
