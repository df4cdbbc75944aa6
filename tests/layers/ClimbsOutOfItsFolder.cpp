#include "core/../backends/x11/connection/Display.h"
