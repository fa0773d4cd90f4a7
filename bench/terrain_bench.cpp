/*
 * Times the making of a landscape at granularity 20, from seeds 1, 2, 3 and so on, so passes vary
 * but the sequence repeats.
 */
#include <benchmark/benchmark.h>

#include "pc/random.h"
#include "terrain/heightmap.h"

namespace {

void BM_GenerateLandscape(benchmark::State& state) {
  fl::TerrainState terrain;
  terrain.granularity = 20;
  fl::RandomGenerator random;
  uint32_t seed = 1;
  for (auto _ : state) {
    fl::SeedRandom(random, seed++);
    fl::GenerateLandscape(terrain, random);
    benchmark::DoNotOptimize(terrain.heightmap.cells.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_GenerateLandscape)->Unit(benchmark::kMicrosecond);

}  // namespace
