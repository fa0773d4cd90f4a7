// The one random generator of the program: a 32-bit linear congruential
// generator, state <- 134775813 * state + 1 (mod 2^32), the generator of
// Borland's Pascal and Delphi runtimes.  Its whole state is the 32-bit seed.
#pragma once

#include <cstdint>

namespace fl {

// Defined here so that the landscape generator's draws are inlined.
inline uint32_t gRandomState = 0;

void SeedRandom(uint32_t seed);
uint32_t RandomState();
// Uniform in 0..n-1, for 1 <= n.
uint32_t RandomBelow(uint32_t n);

inline uint32_t NextRandomState() {
  gRandomState = gRandomState * 134775813u + 1u;
  return gRandomState;
}

// Uniform in [0, 1), never 1.
inline double RandomReal() { return NextRandomState() / 4294967296.0; }

}  // namespace fl
