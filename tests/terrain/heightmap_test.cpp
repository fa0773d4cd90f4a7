/*
 * Tests the landscape generator from single midpoints up to whole maps. Cells are compared with
 * values worked out here, and whole maps with pinned hashes. Draws are counted by replaying the
 * random generator from the same seed and comparing its state. The whole-map tests go through the
 * fixture's Generate, while the smaller ones call Subdivide or DisplaceMidpoint on corners they
 * set themselves. Rows and columns count from 1, and a cell of 0 means not yet set.
 */
#include "terrain/heightmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <optional>

#include "pc/random.h"

namespace fl {
namespace {

// This is 64-bit FNV-1a over the cells in storage order. The xor and the multiplication by an odd
// number can both be undone modulo 2^64, so two maps that differ in a single cell never share a
// hash.
uint64_t Fnv1a64(const Heightmap& map) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (uint8_t cell : map.cells) {
    hash ^= cell;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

// The displaced value as the generator must compute it, for checking which
// draw went where.
uint8_t ExpectedMidpoint(int endA, int endB, double u, int distance, int granularity) {
  // Both terms are in hundredths of a height unit, and both conversions truncate toward zero. Ends
  // 100 and 150 with a raw displacement of 1234.5 give d = 1234, then (12500 + 1234) / 100 = 137.
  // Regrouping the product could round its last bit differently and so change d.
  const int32_t d = static_cast<int32_t>(((u * 10.0 - 5.0) * distance) * granularity);
  const int32_t v = ((endA + endB) * 50 + d) / 100;
  return static_cast<uint8_t>(std::clamp(v, 1, 255));
}

class HeightmapTest : public ::testing::Test {
 protected:
  void Generate(uint32_t seed, int16_t granularity) {
    SeedRandom(random, seed);
    terrain.granularity = granularity;
    GenerateLandscape(terrain, random);
  }

  TerrainState terrain;
  RandomGenerator random;
};

TEST_F(HeightmapTest, GenerationFillsEveryCellWithTheFixedNumberOfSteps) {
  for (int16_t granularity : {0, 20, 32767}) {
    SCOPED_TRACE(granularity);
    Generate(99, granularity);
    // The counts are the same in each round of the loop, so generation has to start them afresh.
    // 21,845 is 1 + 4 + 16 + ... + 16,384, a full four-way tree of eight levels. The 29,494
    // midpoints, 10,502 centres and 4 corners add up to 40,000, which is 200 x 200: each cell is
    // set once.
    EXPECT_EQ(terrain.generationCounts.subdivideCalls, 21845);
    EXPECT_EQ(terrain.generationCounts.displacedMidpoints, 29494);
    EXPECT_EQ(terrain.generationCounts.centreAverages, 10502);
    EXPECT_EQ(std::count(terrain.heightmap.cells.begin(), terrain.heightmap.cells.end(), 0), 0);
  }
}

TEST_F(HeightmapTest, DrawsCornersThenOneRealPerDisplacedMidpoint) {
  const uint32_t seed = 4711;
  SeedRandom(random, seed);
  uint8_t corner[4];
  // Corners lie in 1..255, because a 0 would read as an unset cell.
  for (uint8_t& c : corner) c = static_cast<uint8_t>(RandomBelow(random, 255) + 1);
  double u[4];
  for (double& x : u) x = RandomReal(random);
  // The first four reals are kept for the sides checked below. The other 29,490 only move the
  // generator on, to one draw for each displaced midpoint.
  for (int i = 4; i < 29494; ++i) RandomReal(random);
  const uint32_t stateAfterAllDraws = random.state;

  Generate(seed, 20);
  EXPECT_EQ(terrain.heightmap.at(1, 1), corner[0]);
  EXPECT_EQ(terrain.heightmap.at(1, 200), corner[1]);
  EXPECT_EQ(terrain.heightmap.at(200, 1), corner[2]);
  EXPECT_EQ(terrain.heightmap.at(200, 200), corner[3]);
  // The top rectangle's sides: column 1, row 200, column 200, row 1.
  EXPECT_EQ(terrain.heightmap.at(100, 1), ExpectedMidpoint(corner[0], corner[2], u[0], 199, 20));
  EXPECT_EQ(terrain.heightmap.at(200, 100), ExpectedMidpoint(corner[2], corner[3], u[1], 199, 20));
  EXPECT_EQ(terrain.heightmap.at(100, 200), ExpectedMidpoint(corner[1], corner[3], u[2], 199, 20));
  EXPECT_EQ(terrain.heightmap.at(1, 100), ExpectedMidpoint(corner[0], corner[1], u[3], 199, 20));
  // The centre averages the corners, not the new midpoints.
  EXPECT_EQ(terrain.heightmap.at(100, 100), (corner[0] + corner[1] + corner[2] + corner[3]) >> 2);
  EXPECT_EQ(random.state, stateAfterAllDraws);
}

TEST_F(HeightmapTest, GranularityZeroBlendsTheCornersSmoothly) {
  for (uint32_t seed : {1u, 2u, 3u, 1234u, 0xdeadbeefu}) {
    SCOPED_TRACE(seed);
    Generate(seed, 0);
    const auto& h = terrain.heightmap;
    const int lo = std::min({h.at(1, 1), h.at(1, 200), h.at(200, 1), h.at(200, 200)});
    const int hi = std::max({h.at(1, 1), h.at(1, 200), h.at(200, 1), h.at(200, 200)});
    const auto [mn, mx] = std::minmax_element(h.cells.begin(), h.cells.end());
    // An average, even a truncated one, cannot leave the range of the values it is made from, so
    // the four corners bound the whole map.
    EXPECT_GE(*mn, lo);
    EXPECT_LE(*mx, hi);
    EXPECT_EQ(h.at(100, 1), (h.at(1, 1) + h.at(200, 1)) / 2);
    // Corners at most 254 apart, blended over 199 steps: neighbours differ
    // by 2 at most.
    int steepest = 0;
    for (int r = 1; r <= kGridSize; ++r)
      for (int c = 1; c < kGridSize; ++c)
        steepest = std::max({steepest, std::abs(h.at(r, c) - h.at(r, c + 1)),
                             std::abs(h.at(c, r) - h.at(c + 1, r))});
    EXPECT_LE(steepest, 2);
  }
}

TEST_F(HeightmapTest, GranularityOneMovesALongSideMidpointAtMostTenUnits) {
  int largest = 0;
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    Generate(seed, 1);
    const auto& h = terrain.heightmap;
    struct Side {
      int mid, a, b;
    };
    const Side sides[] = {{h.at(100, 1), h.at(1, 1), h.at(200, 1)},
                          {h.at(200, 100), h.at(200, 1), h.at(200, 200)},
                          {h.at(100, 200), h.at(1, 200), h.at(200, 200)},
                          {h.at(1, 100), h.at(1, 1), h.at(1, 200)}};
    for (const Side& s : sides) {
      // The displacement is at most 5 * 199 = 995 hundredths, just under 10 units. An odd sum of
      // the ends adds the half unit that s.a + s.b loses here, so 10.45 is the most that can be
      // left, and it truncates to 10.
      const int deviation = std::abs(s.mid - (s.a + s.b) / 2);
      ASSERT_LE(deviation, 10) << "seed " << seed;
      largest = std::max(largest, deviation);
    }
  }
  // The granularity really acts: the bound is nearly reached.
  EXPECT_GE(largest, 8);
}

TEST_F(HeightmapTest, HugeGranularityPlateausAtBothExtremes) {
  // Even a side only 2 long can move by 5 * 2 * 32767 hundredths, about 3,276 units either way, so
  // few midpoints land between the limits without being clamped.
  Generate(7, 32767);
  const auto& cells = terrain.heightmap.cells;
  const auto lows = std::count(cells.begin(), cells.end(), 1);
  const auto highs = std::count(cells.begin(), cells.end(), 255);
  // A value that wrapped instead of clamping would land anywhere in 1..255.
  EXPECT_GT(lows, 10000);
  EXPECT_GT(highs, 10000);
}

// A seed whose first real gives a raw displacement in [lo, hi) on the
// 199-long side in column 1 at this granularity.
std::optional<uint32_t> SeedForRawDisplacement(double lo, double hi, int granularity) {
  RandomGenerator random;
  for (uint32_t seed = 1; seed < 20'000'000; ++seed) {
    SeedRandom(random, seed);
    const double raw = ((RandomReal(random) * 10.0 - 5.0) * 199) * granularity;
    if (raw >= lo && raw < hi) return seed;
  }
  return std::nullopt;
}

TEST_F(HeightmapTest, MidpointSumIsTruncatedThenClamped) {
  struct Case {
    const char* what;
    int endA, endB, granularity;
    double rawLo, rawHi;  // D is the raw displacement truncated toward zero
    int expected;
  };
  // S is the sum of the ends times 50, plus D. Ends of 1 with D = -137 give -37, which truncates
  // to 0 and is clamped to 1. Ends 254 and 255 give 25450, so D = 49 still yields 254 and D = 50
  // is the first to yield 255. Rounding D = -0.5 down instead of toward zero would give 25399 and
  // so 253. The windows keep clear of whole numbers, so that a tiny rounding error cannot change
  // D.
  const Case cases[] = {
      {"S = -37", 1, 1, 1, -137.9, -137.1, 1},
      {"S = 199", 2, 2, 1, -1.9, -1.1, 1},
      {"S = 25400, D = -0.5 truncates to 0", 254, 254, 1, -0.9, -0.1, 254},
      {"S = 25499", 254, 255, 1, 49.1, 49.9, 254},
      {"S = 25500", 254, 255, 1, 50.1, 50.9, 255},
      {"S = 30000", 255, 255, 5, 4500.1, 4500.9, 255},
      {"S = 13734", 100, 150, 2, 1234.1, 1234.9, 137},
      {"S near +32 million", 255, 255, 32767, 3.0e7, 3.3e7, 255},
      {"S near -32 million", 1, 1, 32767, -3.3e7, -3.0e7, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto seed = SeedForRawDisplacement(c.rawLo, c.rawHi, c.granularity);
    ASSERT_TRUE(seed.has_value());
    // The target must be 0 again, or the value from the previous case would count as set and be
    // left alone.
    terrain.heightmap.cells.fill(0);
    terrain.heightmap.at(1, 1) = static_cast<uint8_t>(c.endA);
    terrain.heightmap.at(200, 1) = static_cast<uint8_t>(c.endB);
    terrain.granularity = static_cast<int16_t>(c.granularity);
    SeedRandom(random, *seed);
    DisplaceMidpoint(terrain, random, 1, 1, 100, 1, 200, 1);
    EXPECT_EQ(terrain.heightmap.at(100, 1), c.expected);
    EXPECT_EQ(terrain.heightmap.at(1, 1), c.endA);
    EXPECT_EQ(terrain.heightmap.at(200, 1), c.endB);
  }
}

TEST_F(HeightmapTest, SetTargetIsLeftAloneWithoutADraw) {
  terrain.heightmap.at(1, 1) = 10;
  terrain.heightmap.at(200, 1) = 200;
  terrain.heightmap.at(100, 1) = 77;
  terrain.granularity = 500;
  SeedRandom(random, 5);
  DisplaceMidpoint(terrain, random, 1, 1, 100, 1, 200, 1);
  EXPECT_EQ(terrain.heightmap.at(100, 1), 77);
  // The state still equals the seed, so nothing was drawn.
  EXPECT_EQ(random.state, 5u);
  EXPECT_EQ(terrain.generationCounts.displacedMidpoints, 0);
}

TEST_F(HeightmapTest, SharedSideMidpointIsSetOnceByTheFirstRectangle) {
  // Two 4 x 4 rectangles side by side share column 5.
  for (auto [r, c] : {std::pair{1, 1}, {1, 5}, {1, 9}, {5, 1}, {5, 5}, {5, 9}}) {
    // Subdivide expects the corners of its rectangle to be set already; these six all differ and
    // none is 0.
    terrain.heightmap.at(r, c) = static_cast<uint8_t>(40 + 20 * r + c);
  }
  terrain.granularity = 3000;
  SeedRandom(random, 17);
  Subdivide(terrain, random, 1, 1, 5, 5);
  uint8_t shared[5];
  for (int r = 1; r <= 5; ++r) shared[r - 1] = terrain.heightmap.at(r, 5);
  const int32_t drawsBefore = terrain.generationCounts.displacedMidpoints;
  const uint32_t stateBefore = random.state;

  // Of the 25 cells in a block, 4 are corners and 5 are centres, which leaves 16 to displace. Rows
  // 2 to 4 of column 5 are set by now, so they must neither change nor use up a draw.
  Subdivide(terrain, random, 1, 5, 5, 9);
  for (int r = 1; r <= 5; ++r) EXPECT_EQ(terrain.heightmap.at(r, 5), shared[r - 1]) << "row " << r;
  // 16 displaced cells in a 5 x 5 block, less the 3 it shares.
  EXPECT_EQ(terrain.generationCounts.displacedMidpoints - drawsBefore, 13);
  const uint32_t stateAfter = random.state;
  SeedRandom(random, stateBefore);
  for (int i = 0; i < 13; ++i) RandomReal(random);
  EXPECT_EQ(stateAfter, random.state);
}

TEST_F(HeightmapTest, SubdivideFillsRectanglesOfAnyShapeAndNothingElse) {
  struct Shape {
    int16_t r1, c1, r2, c2;
  };
  // These are a wide and a tall rectangle, one with nothing between its corners, a single row and
  // a single cell.
  const Shape shapes[] = {{1, 1, 3, 9}, {2, 3, 10, 5}, {5, 5, 6, 6}, {7, 2, 7, 8}, {4, 4, 4, 4}};
  for (const Shape& s : shapes) {
    SCOPED_TRACE(testing::Message() << s.r1 << "," << s.c1 << " - " << s.r2 << "," << s.c2);
    terrain.heightmap.cells.fill(0);
    for (auto [r, c] : {std::pair{s.r1, s.c1}, {s.r1, s.c2}, {s.r2, s.c1}, {s.r2, s.c2}}) {
      terrain.heightmap.at(r, c) = 90;
    }
    terrain.granularity = 40;
    SeedRandom(random, 3);
    Subdivide(terrain, random, s.r1, s.c1, s.r2, s.c2);
    // The window reaches beyond the largest row, 10, and the largest column, 9, so a write just
    // past an edge would show.
    for (int r = 1; r <= 12; ++r) {
      for (int c = 1; c <= 12; ++c) {
        const bool inside = r >= s.r1 && r <= s.r2 && c >= s.c1 && c <= s.c2;
        EXPECT_EQ(terrain.heightmap.at(r, c) != 0, inside) << "cell " << r << "," << c;
      }
    }
  }
}

TEST_F(HeightmapTest, GranularityZeroSetsEveryMidpointToTheAverageOfItsEnds) {
  // Worked by hand: each side's midpoint the truncated mean of its ends,
  // each centre the mean of its rectangle's corners rounded down, a shared
  // side's midpoint from the first quarter to reach it.  Every side
  // midpoint still draws.
  const uint8_t want[5][5] = {{200, 175, 150, 125, 100},
                              {162, 156, 150, 143, 137},
                              {125, 137, 150, 162, 175},
                              {87, 118, 150, 181, 212},
                              {50, 100, 150, 200, 250}};
  terrain.heightmap.at(1, 1) = 200;
  terrain.heightmap.at(1, 5) = 100;
  terrain.heightmap.at(5, 1) = 50;
  terrain.heightmap.at(5, 5) = 250;
  SeedRandom(random, 8);
  // For example, row 2 of column 1 is (200 + 125) / 2 = 162, and the centre next to it is (200 +
  // 150 + 125 + 150) / 4 = 156.
  Subdivide(terrain, random, 1, 1, 5, 5);
  for (int r = 1; r <= 5; ++r)
    for (int c = 1; c <= 5; ++c)
      EXPECT_EQ(terrain.heightmap.at(r, c), want[r - 1][c - 1]) << r << "," << c;
  EXPECT_EQ(terrain.generationCounts.displacedMidpoints, 16);
  // One centre belongs to the whole block and one to each of its four quarters.
  EXPECT_EQ(terrain.generationCounts.centreAverages, 5);
  const uint32_t after = random.state;
  SeedRandom(random, 8);
  for (int i = 0; i < 16; ++i) RandomReal(random);
  EXPECT_EQ(after, random.state);
}

TEST_F(HeightmapTest, ASeedAlwaysGivesTheSameMap) {
  // Whatever the map held before; and another seed gives another map.
  Generate(31, 40);
  const Heightmap first = terrain.heightmap;
  const uint32_t stateAfter = random.state;
  // Filling with 9 rather than 0 makes the old cells look set, so the maps agree only if
  // generation does not keep them.
  terrain.heightmap.cells.fill(9);
  Generate(31, 40);
  EXPECT_TRUE(terrain.heightmap.cells == first.cells);
  EXPECT_EQ(random.state, stateAfter);
  Generate(32, 40);
  EXPECT_FALSE(terrain.heightmap.cells == first.cells);
}

TEST_F(HeightmapTest, PinnedMaps) {
  // Maps recorded once checked, at the ends of the seeds' and the
  // granularities' ranges; with the generator's state after each, which
  // pins how many draws it made.  tests/golden holds more as pictures.
  const struct {
    uint32_t seed;
    int16_t granularity;
    uint64_t hash;
    uint32_t state;
  } cases[] = {
      {1234, 20, 0x52af0ab710c0c578ull, 1078248912u},
      {0, 0, 0x5141c66b17035b00ull, 766421774u},
      {1, 1, 0x9104b0461e70ba46ull, 3171716935u},
      {99999, 7, 0x06e388d24aefc123ull, 1118716021u},
      {0x80000000u, 300, 0xe825a422e986043full, 2913905422u},
      {0xffffffffu, 32767, 0x37c6656f68cefa6cull, 2656093909u},
  };
  for (const auto& c : cases) {
    Generate(c.seed, c.granularity);
    // If the hash fails while the state holds, look at the arithmetic on the cells; if the state
    // fails too, look at the draws.
    EXPECT_EQ(Fnv1a64(terrain.heightmap), c.hash)
        << "seed " << c.seed << ", granularity " << c.granularity;
    EXPECT_EQ(random.state, c.state) << "seed " << c.seed << ", granularity " << c.granularity;
  }
}

}  // namespace
}  // namespace fl
