#pragma once

#include "core/Maler.h"

// The stored form TSTREICHER: the window's look, its components, and which
// handler answers which event.
extern const platform::TFormResource<TStreicher> TSTREICHER;
