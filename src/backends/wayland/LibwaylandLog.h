// libwayland writes to stderr whatever it finds wrong with what a compositor
// sends, a line for every event: a compositor that floods the program with
// bad events would flood its stderr. The program takes that log over.
#pragma once

namespace wayland {

// From here on, each kind of libwayland's complaints (one of its message
// formats) reaches stderr once in the program's life, as one printable line:
// a launch makes several connections, each of which a hostile compositor can
// flood anew. Each connection calls it before it connects.
void TakeOverLibwaylandLog();

}  // namespace wayland
