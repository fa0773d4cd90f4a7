#include "platform/random.h"

namespace fl {

namespace {
uint32_t gRandomState = 0;

uint32_t NextState() {
  gRandomState = gRandomState * 134775813u + 1u;
  return gRandomState;
}
}  // namespace

void SeedRandom(uint32_t seed) { gRandomState = seed; }

uint32_t RandomState() { return gRandomState; }

uint32_t RandomBelow(uint32_t n) {
  // The high bits of an LCG are its good ones: take the top of s * n, and
  // draw again in the rare case that would make some results likelier
  // (Lemire's multiply-and-reject), so the result is exactly uniform.
  uint64_t m = uint64_t{NextState()} * n;
  uint32_t low = static_cast<uint32_t>(m);
  if (low < n) {
    const uint32_t threshold = (0u - n) % n;
    while (low < threshold) {
      m = uint64_t{NextState()} * n;
      low = static_cast<uint32_t>(m);
    }
  }
  return static_cast<uint32_t>(m >> 32);
}

double RandomReal() { return NextState() / 4294967296.0; }

}  // namespace fl
