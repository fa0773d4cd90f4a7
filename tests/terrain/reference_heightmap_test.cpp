// The generator against the plain reference (reference_heightmap.h): the
// whole map, the random generator's state after it and the step counts.
#include "terrain/reference_heightmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "pc/random.h"
#include "terrain/heightmap.h"

namespace fl {
namespace {

namespace ref = reference;

// Empty when the program's map, generator and counts match the reference.
std::string Mismatch() {
  // Stops at the first differing cell in row order, so a state or count difference is reported
  // only when the maps agree.
  for (int r = 1; r <= kGridSize; ++r)
    for (int c = 1; c <= kGridSize; ++c)
      if (gHeightmap.at(r, c) != ref::gLandscape.map.at(r, c))
        return "cell " + std::to_string(r) + "," + std::to_string(c) + " is " +
               std::to_string(gHeightmap.at(r, c)) + ", want " +
               std::to_string(ref::gLandscape.map.at(r, c));
  // Catches a draw too many or too few even when every cell came out equal.
  if (RandomState() != ref::gLandscape.randomState) return "random state differs";
  const GenerationCounts& got = gGenerationCounts;
  const GenerationCounts& want = ref::gLandscape.counts;
  if (got.subdivideCalls != want.subdivideCalls ||
      got.displacedMidpoints != want.displacedMidpoints ||
      got.centreAverages != want.centreAverages)
    return "counts differ";
  return "";
}

TEST(ReferenceHeightmapTest, LandscapesMatchTheReference) {
  // From no displacement at all, at 0, to the largest int16_t, where many heights run into the
  // limits of 1 and 255.
  const int16_t granularities[] = {0, 1, 2, 7, 20, 40, 99, 300, 1000, 12345, 32767};
  const uint32_t seeds[] = {0, 1, 2, 1234, 99999, 0x7fffffff, 0x80000000, 0xdeadbeef, 0xffffffff};
  for (int16_t granularity : granularities)
    for (uint32_t seed : seeds) {
      // Both generators read this one global, while the random state has to be set for each.
      gGranularity = granularity;
      SeedRandom(seed);
      ref::gLandscape.randomState = seed;
      GenerateLandscape();
      ref::GenerateLandscape();
      ASSERT_EQ(Mismatch(), "") << "seed " << seed << ", granularity " << granularity;
    }
}

TEST(ReferenceHeightmapTest, SubdivisionsOfPartlySetMapsMatchTheReference) {
  // Rectangles of every shape in maps already partly set, so that targets
  // are found set or unset in every combination.
  std::mt19937 random(5);
  // About one cell in four gets a byte, and that byte may itself be 0, which leaves the cell
  // unset.
  std::uniform_int_distribution<int> cell(1, kGridSize), byte(0, 255), sparse(0, 3);
  for (int i = 0; i < 300; ++i) {
    for (uint8_t& h : gHeightmap.cells)
      h = sparse(random) == 0 ? static_cast<uint8_t>(byte(random)) : 0;
    const int ra = cell(random), rb = cell(random), ca = cell(random), cb = cell(random);
    // Sorted because Subdivide expects ordered corners; equal values are allowed and give a single
    // row, column or cell.
    const auto r1 = static_cast<int16_t>(std::min(ra, rb)),
               r2 = static_cast<int16_t>(std::max(ra, rb));
    const auto c1 = static_cast<int16_t>(std::min(ca, cb)),
               c2 = static_cast<int16_t>(std::max(ca, cb));
    // Averages of unset corners could leave a centre at 0, so zero corners are replaced by 1..255.
    for (auto [r, c] : {std::pair{r1, c1}, {r1, c2}, {r2, c1}, {r2, c2}})
      if (gHeightmap.at(r, c) == 0)
        gHeightmap.at(r, c) = static_cast<uint8_t>(1 + byte(random) % 255);
    // Copied after the corners are set and before either side runs, so both start from the same
    // cells.
    ref::gLandscape.map = gHeightmap;
    // Every third round uses the largest granularity; the others take i % 100, so round 100 runs
    // with 0.
    gGranularity = static_cast<int16_t>(i % 3 == 0 ? 32767 : i % 100);
    const auto seed = static_cast<uint32_t>(random());
    SeedRandom(seed);
    ref::gLandscape.randomState = seed;
    // Subdivide only adds to the counts, so both sets must start from zero here.
    gGenerationCounts = GenerationCounts{};
    ref::gLandscape.counts = GenerationCounts{};
    Subdivide(r1, c1, r2, c2);
    ref::Subdivide(r1, c1, r2, c2);
    ASSERT_EQ(Mismatch(), "") << "rectangle " << r1 << "," << c1 << " - " << r2 << "," << c2;
  }
}

}  // namespace
}  // namespace fl
