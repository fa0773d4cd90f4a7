#include <benchmark/benchmark.h>

#include "pc/random.h"
#include "terrain/heightmap.h"

namespace {

void BM_GenerateLandscape(benchmark::State& state) {
  fl::gGranularity = 20;
  uint32_t seed = 1;
  for (auto _ : state) {
    fl::SeedRandom(seed++);
    fl::GenerateLandscape();
    benchmark::DoNotOptimize(fl::gHeightmap.cells.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_GenerateLandscape)->Unit(benchmark::kMicrosecond);

}  // namespace
