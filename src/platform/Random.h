#pragma once

namespace platform {

// Seeds the generator from the clock.
void Randomize();
// A uniformly distributed integer in 0 .. range - 1; 0 when range <= 0.
int Random(int range);

}  // namespace platform
