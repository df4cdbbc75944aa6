#pragma once

namespace x11 {

// Where the overlay's windows stand: round what they show, or, on a rootless
// Xwayland, over the whole root (see DiscWindow).
enum class OverlayPlacement { AroundTheDiscs, OverTheRoot };

}  // namespace x11
