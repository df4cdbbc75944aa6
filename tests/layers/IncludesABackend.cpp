#include "core/Maler.h"
#include "backends/x11/connection/Display.h"
