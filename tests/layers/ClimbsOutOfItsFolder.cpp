#include "core/../backends/x11/Display.h"
