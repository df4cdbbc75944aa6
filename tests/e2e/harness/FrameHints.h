#pragma once

#include "harness/StreicherSession.h"

namespace e2e {

// The Motif window manager hints' layout and bits, as the window offers them.
inline constexpr long MotifFunctionsFlag = 1, MotifDecorationsFlag = 2;
inline constexpr long MotifAll = 1;
inline constexpr long FunctionResize = 2, FunctionMove = 4, FunctionMinimize = 8, FunctionMaximize = 16,
                      FunctionClose = 32;
inline constexpr long DecorationMinimize = 32, DecorationMaximize = 64;

// Motif lists what is removed when its "all" bit is set, what is there otherwise.
long Effective(long bits, long everything);

// The client has the size, and the normal hints hold it there.
void ExpectFixedSize(const StreicherSession& session, int width, int height);

}  // namespace e2e
