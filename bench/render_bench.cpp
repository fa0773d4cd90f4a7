// Timing of the picture: whole renders, a new landscape with its first
// picture, and the quadrilateral fill that paints every cell.
#include <benchmark/benchmark.h>

#include "gfx/fill_quad.h"
#include "gfx/screen.h"
#include "platform/random.h"
#include "render/renderer.h"
#include "render/transform.h"
#include "terrain/heightmap.h"

namespace fl {
namespace {

// A landscape as the program makes one: smooth (granularity 10) unless
// asked for rougher, whose steep cells cover many more rows each.
void StartUp(ViewAngles view, int16_t granularity = 10) {
  InitGraphics();
  BuildSineTable();
  gProjectionDistance = 100;
  gEyePosition = Point3{0.0, 0.0, -100.0};
  gViewAngles = view;
  gGranularity = granularity;
  SeedRandom(1234);
  GenerateLandscape();
}

// "r": clear, then the whole picture.  A first render in the same view runs
// before timing, so the row buffers start as they do on a redraw.
void RenderIn(benchmark::State& state, ViewAngles view, int16_t granularity = 10) {
  StartUp(view, granularity);
  RenderLandscape();
  for (auto _ : state) {
    ClearScreen(gFramebuffer);
    RenderLandscape();
    benchmark::DoNotOptimize(DisplayMemory);
    benchmark::ClobberMemory();
  }
}

// The first picture of a landscape: the view as every cycle starts it.
void BM_RenderInitialView(benchmark::State& state) { RenderIn(state, ViewAngles{0, 0, 0}); }
BENCHMARK(BM_RenderInitialView)->Unit(benchmark::kMicrosecond);

// Redraws after turning: every rotation step active, and one with a step
// skipped.
void BM_RenderTurnedView(benchmark::State& state) { RenderIn(state, ViewAngles{11, 22, 33}); }
BENCHMARK(BM_RenderTurnedView)->Unit(benchmark::kMicrosecond);

// The same on the code any processor runs, without AVX2.
void BM_RenderTurnedViewBaseline(benchmark::State& state) {
  UseRenderKernel(RenderKernel::kBaseline);
  RenderIn(state, ViewAngles{11, 22, 33});
  UseRenderKernel(RenderKernel::kBest);
}
BENCHMARK(BM_RenderTurnedViewBaseline)->Unit(benchmark::kMicrosecond);

void BM_RenderTurnedView99_0_44(benchmark::State& state) { RenderIn(state, ViewAngles{99, 0, 44}); }
BENCHMARK(BM_RenderTurnedView99_0_44)->Unit(benchmark::kMicrosecond);

void BM_RenderRoughTurnedView(benchmark::State& state) {
  RenderIn(state, ViewAngles{11, 22, 33}, static_cast<int16_t>(state.range(0)));
}
BENCHMARK(BM_RenderRoughTurnedView)->Arg(300)->Arg(32767)->Unit(benchmark::kMicrosecond);

// "3": the new picture over the old one, nothing cleared.
void BM_RenderOverTurnedView(benchmark::State& state) {
  StartUp(ViewAngles{11, 22, 33});
  for (auto _ : state) {
    RenderLandscape();
    benchmark::DoNotOptimize(DisplayMemory);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RenderOverTurnedView)->Unit(benchmark::kMicrosecond);

// What a user waits for after typing a granularity.
void BM_NewLandscapeAndFirstPicture(benchmark::State& state) {
  StartUp(ViewAngles{0, 0, 0});
  uint32_t seed = 1234;
  for (auto _ : state) {
    SeedRandom(seed++);
    GenerateLandscape();
    ClearScreen(gFramebuffer);
    RenderLandscape();
    benchmark::DoNotOptimize(DisplayMemory);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_NewLandscapeAndFirstPicture)->Unit(benchmark::kMicrosecond);

void BM_FillQuadCell(benchmark::State& state) {
  InitGraphics();
  uint8_t colour = 0;
  for (auto _ : state) {
    // A landscape cell as DrawCell widens it: a few pixels each way.
    FillQuad(99, 99, 103, 98, 104, 103, 98, 104, ++colour);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FillQuadCell);

void BM_FillQuadLarge(benchmark::State& state) {
  InitGraphics();
  uint8_t colour = 0;
  for (auto _ : state) {
    FillQuad(-1, -1, 320, 50, 320, 200, -1, 150, ++colour);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FillQuadLarge)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace fl
