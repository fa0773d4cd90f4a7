#include "pc/random.h"

namespace fl {

void SeedRandom(RandomGenerator& random, uint32_t seed) { random.state = seed; }

uint32_t RandomBelow(RandomGenerator& random, uint32_t n) {
  // The high bits of an LCG are its good ones: take the top of s * n, and
  // draw again in the rare case that would make some results likelier
  // (Lemire's multiply-and-reject), so the result is exactly uniform.
  uint64_t m = uint64_t{NextRandomState(random)} * n;
  uint32_t low = static_cast<uint32_t>(m);
  if (low < n) {
    const uint32_t threshold = (0u - n) % n;
    while (low < threshold) {
      m = uint64_t{NextRandomState(random)} * n;
      low = static_cast<uint32_t>(m);
    }
  }
  return static_cast<uint32_t>(m >> 32);
}

}  // namespace fl
