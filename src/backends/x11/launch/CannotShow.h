#pragma once

#include "platform/SysUtils.h"

namespace x11 {

// A launch, or a mode that ran, cannot show the disc; the text says why and
// what works instead, in the words a user reads in the box.
class CannotShow : public platform::Exception {
public:
    using platform::Exception::Exception;
};

}  // namespace x11
