// The terrain: a 200 x 200 grid of heights grown by plasma subdivision.
#pragma once

#include <array>
#include <cstdint>

#include "pc/random.h"

namespace fl {

constexpr int kGridSize = 200;

// Rows and columns both 1..200, stored row-major.  0 means unset and only
// occurs while a landscape is generated; afterwards every cell is 1..255.
struct Heightmap {
  std::array<uint8_t, kGridSize * kGridSize> cells;

  uint8_t& at(int row, int column) { return cells[(row - 1) * kGridSize + (column - 1)]; }
  uint8_t at(int row, int column) const { return cells[(row - 1) * kGridSize + (column - 1)]; }
  // Row `row`'s cells, indexed by column - 1.
  const uint8_t* rowCells(int row) const { return &cells[(row - 1) * kGridSize]; }
};

// Counters of the last GenerateLandscape, for tests and benchmarks.
struct GenerationCounts {
  int32_t subdivideCalls = 0;
  int32_t displacedMidpoints = 0;
  int32_t centreAverages = 0;
};

// The terrain of a run: one map, overwritten by every new landscape.
struct TerrainState {
  Heightmap heightmap{};
  // The roughness typed at the prompt; 0..32767 whenever a landscape is made.
  int16_t granularity = 0;
  GenerationCounts generationCounts{};
};

// Clears the map, seeds the four corners and subdivides the whole grid,
// drawing from `random` (seeded by the caller).
void GenerateLandscape(TerrainState& terrain, RandomGenerator& random);

// Internal steps, visible for tests.
void Subdivide(TerrainState& terrain, RandomGenerator& random, int16_t r1, int16_t c1, int16_t r2,
               int16_t c2);
void DisplaceMidpoint(TerrainState& terrain, RandomGenerator& random, int16_t ra, int16_t ca,
                      int16_t rm, int16_t cm, int16_t rb, int16_t cb);

}  // namespace fl
