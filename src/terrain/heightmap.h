// The terrain: a 200 x 200 grid of heights grown by plasma subdivision.
#pragma once

#include <array>
#include <cstdint>

namespace fl {

constexpr int kGridSize = 200;

// Rows and columns both 1..200, stored row-major.  0 means unset and only
// occurs while a landscape is generated; afterwards every cell is 1..255.
struct Heightmap {
  std::array<uint8_t, kGridSize * kGridSize> cells;

  uint8_t& at(int row, int column) { return cells[(row - 1) * kGridSize + (column - 1)]; }
  uint8_t at(int row, int column) const { return cells[(row - 1) * kGridSize + (column - 1)]; }
};

extern Heightmap gHeightmap;
// The roughness typed at the prompt; 0..32767 whenever a landscape is made.
extern int16_t gGranularity;

// Clears the map, seeds the four corners and subdivides the whole grid,
// drawing from the shared random generator (seeded by the caller).
void GenerateLandscape();

// Internal steps, visible for tests.
void Subdivide(int16_t r1, int16_t c1, int16_t r2, int16_t c2);
void DisplaceMidpoint(int16_t ra, int16_t ca, int16_t rm, int16_t cm, int16_t rb, int16_t cb);

// Counters of the last GenerateLandscape, for tests and benchmarks.
struct GenerationCounts {
  int32_t subdivideCalls = 0;
  int32_t displacedMidpoints = 0;
  int32_t centreAverages = 0;
};
extern GenerationCounts gGenerationCounts;

}  // namespace fl
