// The random generator of a run: a 32-bit linear congruential generator,
// state <- 134775813 * state + 1 (mod 2^32), the generator of Borland's
// Pascal and Delphi runtimes.  Its whole state is the 32-bit seed.
#pragma once

#include <cstdint>

namespace fl {

struct RandomGenerator {
  uint32_t state = 0;
};

void SeedRandom(RandomGenerator& random, uint32_t seed);
// Uniform in 0..n-1, for 1 <= n.
uint32_t RandomBelow(RandomGenerator& random, uint32_t n);

// Inline so that the landscape generator's draws are.
inline uint32_t NextRandomState(RandomGenerator& random) {
  random.state = random.state * 134775813u + 1u;
  return random.state;
}

// Uniform in [0, 1), never 1.
inline double RandomReal(RandomGenerator& random) { return NextRandomState(random) / 4294967296.0; }

}  // namespace fl
