// The X11 modes' words for the user: why the disc stops, each followed by
// the server's own words for its error.
#pragma once

namespace x11::texts {

inline constexpr const char* CannotDraw = "X: Die Scheibe lässt sich nicht auf den Bildschirm zeichnen: ";
inline constexpr const char* CannotRead = "X: Der Bildschirm unter der Scheibe lässt sich nicht lesen: ";

}  // namespace x11::texts
