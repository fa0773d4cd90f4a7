// THE REFERENCE LANDSCAPE: the plain generator and random source as first
// written and tested, kept only so that tests can hold the fast ones to it
// cell for cell and draw for draw.  It fills its own map with its own
// generator state, reading only the granularity.  Do not speed this up.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>

#include "terrain/heightmap.h"

namespace fl::reference {

struct Landscape {
  Heightmap map{};
  uint32_t randomState = 0;
  GenerationCounts counts{};
};

inline Landscape gLandscape;

// One step of the state, wrapping modulo 2^32; every draw in this header passes through here, so
// the final state shows how many were made.
inline uint32_t NextState() {
  gLandscape.randomState = gLandscape.randomState * 134775813u + 1u;
  return gLandscape.randomState;
}

// Scales a 32-bit draw to 0..n-1 by keeping the high half of the product with n. A rejected draw
// advances the state again, so retries count in the draw order; n of 0 gives 0 after one draw.
inline uint32_t RandomBelow(uint32_t n) {
  uint64_t m = uint64_t{NextState()} * n;
  uint32_t low = static_cast<uint32_t>(m);
  if (low < n) {
    // This is 2^32 mod n, always below n, so the division can wait until low < n. For n = 255 it
    // is 1, and a draw is repeated when low is 0.
    const uint32_t threshold = (0u - n) % n;
    while (low < threshold) {
      m = uint64_t{NextState()} * n;
      low = static_cast<uint32_t>(m);
    }
  }
  return static_cast<uint32_t>(m >> 32);
}

inline double RandomReal() { return NextState() / 4294967296.0; }

inline void SetMidpoint(uint8_t& target, int ra, int ca, int rb, int cb) {
  Heightmap& h = gLandscape.map;
  const int32_t distance = std::abs(ra - rb) + std::abs(ca - cb);
  const double u = reference::RandomReal();
  const int32_t displacement = static_cast<int32_t>(((u * 10.0 - 5.0) * distance) * gGranularity);
  // Works in hundredths: ends 100 and 120, distance 199, granularity 20 and u = 0.75 give 11000 +
  // 9950 = 20950, hence height 209.
  const int32_t sum = (h.at(ra, ca) + h.at(rb, cb)) * 50 + displacement;
  int32_t v = sum / 100;
  // 0 marks an unset cell, so a height must never fall to it.
  if (v < 1) v = 1;
  if (v >= 255) v = 255;
  target = static_cast<uint8_t>(v);
  ++gLandscape.counts.displacedMidpoints;
}

inline void Displace(int ra, int ca, int rm, int cm, int rb, int cb) {
  uint8_t& target = gLandscape.map.at(rm, cm);
  // Neighbouring rectangles share edges; a midpoint already set takes no draw and isn't counted.
  if (target != 0) return;
  reference::SetMidpoint(target, ra, ca, rb, cb);
}

// Needs the four corners set and r1 <= r2, c1 <= c2. The order of the edges and of the quarters
// below fixes which draw reaches which cell.
inline void Subdivide(int16_t r1, int16_t c1, int16_t r2, int16_t c2) {
  Heightmap& h = gLandscape.map;
  ++gLandscape.counts.subdivideCalls;
  const int16_t mr = static_cast<int16_t>((r1 + r2) / 2);
  const int16_t mc = static_cast<int16_t>((c1 + c2) / 2);

  reference::Displace(r1, c1, mr, c1, r2, c1);
  reference::Displace(r2, c1, r2, mc, r2, c2);
  reference::Displace(r1, c2, mr, c2, r2, c2);
  reference::Displace(r1, c1, r1, mc, r1, c2);

  uint8_t& centre = h.at(mr, mc);
  if (centre == 0) {
    const int sum = h.at(r2, c1) + h.at(r1, c1) + h.at(r2, c2) + h.at(r1, c2);
    // Takes no draw; four corners of at least 1 keep the result non-zero.
    centre = static_cast<uint8_t>(sum >> 2);
    ++gLandscape.counts.centreAverages;
  }

  if (r2 - r1 > 2 || c2 - c1 > 2) {
    reference::Subdivide(r1, c1, mr, mc);
    reference::Subdivide(mr, c1, r2, mc);
    reference::Subdivide(r1, mc, mr, c2);
    reference::Subdivide(mr, mc, r2, c2);
  }
}

inline void GenerateLandscape() {
  Heightmap& h = gLandscape.map;
  gLandscape.counts = GenerationCounts{};
  // Old heights would count as set and be skipped.
  h.cells.fill(0);
  h.at(1, 1) = static_cast<uint8_t>(reference::RandomBelow(255) + 1);
  h.at(1, kGridSize) = static_cast<uint8_t>(reference::RandomBelow(255) + 1);
  h.at(kGridSize, 1) = static_cast<uint8_t>(reference::RandomBelow(255) + 1);
  h.at(kGridSize, kGridSize) = static_cast<uint8_t>(reference::RandomBelow(255) + 1);
  reference::Subdivide(1, 1, kGridSize, kGridSize);
}

}  // namespace fl::reference
