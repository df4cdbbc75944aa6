#include "core/Maler.h"
#include "backends/x11/Display.h"
