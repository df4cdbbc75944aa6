// libwayland writes to stderr whatever it finds wrong with what a compositor
// sends, a line for every event: a compositor that floods the program with
// bad events would flood its stderr. The program takes that log over.
#pragma once

namespace wayland {

// From here on, each kind of libwayland's complaints (one of its message
// formats) reaches stderr once, as one printable line, until the next call:
// each connection calls it as it is made.
void TakeOverLibwaylandLog();

}  // namespace wayland
