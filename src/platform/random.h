// The one random generator of the program: a 32-bit linear congruential
// generator, state <- 134775813 * state + 1 (mod 2^32), the generator of
// Borland's Pascal and Delphi runtimes.  Its whole state is the 32-bit seed.
#pragma once

#include <cstdint>

namespace fl {

void SeedRandom(uint32_t seed);
uint32_t RandomState();
// Uniform in 0..n-1, for 1 <= n.
uint32_t RandomBelow(uint32_t n);
// Uniform in [0, 1), never 1.
double RandomReal();

}  // namespace fl
