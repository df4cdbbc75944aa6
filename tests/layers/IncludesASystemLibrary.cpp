#include <cstdint>
#include <X11/Xlib.h>
