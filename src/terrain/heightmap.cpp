#include "terrain/heightmap.h"

#include <cstdlib>

#include "platform/random.h"

namespace fl {

Heightmap gHeightmap{};
int16_t gGranularity = 0;
GenerationCounts gGenerationCounts{};

namespace {

// The draw and the arithmetic, kept out of line so the common case (target
// already set) stays a load and a branch inside Subdivide.
[[gnu::noinline]] void SetMidpoint(uint8_t& target, int ra, int ca, int rb, int cb) {
  const int32_t distance = std::abs(ra - rb) + std::abs(ca - cb);
  const double u = RandomReal();
  const int32_t displacement = static_cast<int32_t>(((u * 10.0 - 5.0) * distance) * gGranularity);
  const int32_t sum = (gHeightmap.at(ra, ca) + gHeightmap.at(rb, cb)) * 50 + displacement;
  // Clamp in 32 bits: huge granularities must plateau, not wrap.
  int32_t v = sum / 100;
  if (v < 1) v = 1;
  if (v >= 255) v = 255;
  target = static_cast<uint8_t>(v);
  ++gGenerationCounts.displacedMidpoints;
}

inline void Displace(int ra, int ca, int rm, int cm, int rb, int cb) {
  uint8_t& target = gHeightmap.at(rm, cm);
  // A shared side is set by whichever rectangle reaches it first; no draw
  // here keeps the random sequence independent of the values.
  if (target != 0) return;
  SetMidpoint(target, ra, ca, rb, cb);
}

}  // namespace

void GenerateLandscape() {
  gGenerationCounts = GenerationCounts{};
  gHeightmap.cells.fill(0);

  // One draw per corner, in this order, so a seed always gives the same map.
  gHeightmap.at(1, 1) = static_cast<uint8_t>(RandomBelow(255) + 1);
  gHeightmap.at(1, kGridSize) = static_cast<uint8_t>(RandomBelow(255) + 1);
  gHeightmap.at(kGridSize, 1) = static_cast<uint8_t>(RandomBelow(255) + 1);
  gHeightmap.at(kGridSize, kGridSize) = static_cast<uint8_t>(RandomBelow(255) + 1);

  Subdivide(1, 1, kGridSize, kGridSize);
}

void Subdivide(int16_t r1, int16_t c1, int16_t r2, int16_t c2) {
  ++gGenerationCounts.subdivideCalls;
  const int16_t mr = static_cast<int16_t>((r1 + r2) / 2);
  const int16_t mc = static_cast<int16_t>((c1 + c2) / 2);

  Displace(r1, c1, mr, c1, r2, c1);
  Displace(r2, c1, r2, mc, r2, c2);
  Displace(r1, c2, mr, c2, r2, c2);
  Displace(r1, c1, r1, mc, r1, c2);

  // No random term in the centre; on spans of 0 or 1 it is already a corner
  // or a side midpoint and stays as it is.
  uint8_t& centre = gHeightmap.at(mr, mc);
  if (centre == 0) {
    const int sum = gHeightmap.at(r2, c1) + gHeightmap.at(r1, c1) + gHeightmap.at(r2, c2) +
                    gHeightmap.at(r1, c2);
    centre = static_cast<uint8_t>(sum >> 2);
    ++gGenerationCounts.centreAverages;
  }

  if (r2 - r1 > 2 || c2 - c1 > 2) {
    Subdivide(r1, c1, mr, mc);
    Subdivide(mr, c1, r2, mc);
    Subdivide(r1, mc, mr, c2);
    Subdivide(mr, mc, r2, c2);
  }
}

void DisplaceMidpoint(int16_t ra, int16_t ca, int16_t rm, int16_t cm, int16_t rb, int16_t cb) {
  Displace(ra, ca, rm, cm, rb, cb);
}

}  // namespace fl
