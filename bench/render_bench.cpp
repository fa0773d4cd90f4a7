// Timing of the picture: whole renders, a new landscape with its first
// picture, and the quadrilateral fill that paints every cell.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <memory>
#include <string>

#include "gfx/fill_quad.h"
#include "gfx/screen.h"
#include "pc/random.h"
#include "render/renderer.h"
#include "render/transform.h"
#include "survey_run.h"
#include "terrain/heightmap.h"

namespace fl {
namespace {

// What a render reads and writes, and the generator of new landscapes.
struct Scene : survey::Run {
  RandomGenerator random;

  void Render() { RenderLandscape(terrain.heightmap, view, clip); }
};

// A landscape as the program makes one, from the survey's seed: smooth
// (granularity 10) unless asked for rougher, whose steep cells cover many
// more rows each.
std::unique_ptr<Scene> StartUp(ViewAngles angles, int16_t granularity = 10,
                               RenderKernel kernel = RenderKernel::kBest) {
  auto scene = std::make_unique<Scene>();
  survey::SetUpRun(*scene, granularity, kernel);
  scene->view.viewAngles = angles;
  return scene;
}

// "r": clear, then the whole picture.  A first render in the same view runs
// before timing, so the row buffers start as they do on a redraw.
void RenderIn(benchmark::State& state, ViewAngles angles, int16_t granularity = 10,
              RenderKernel kernel = RenderKernel::kBest) {
  const auto scene = StartUp(angles, granularity, kernel);
  scene->Render();
  for (auto _ : state) {
    ClearScreen(gFramebuffer);
    scene->Render();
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
  RenderIn(state, ViewAngles{11, 22, 33}, 10, RenderKernel::kBaseline);
}
BENCHMARK(BM_RenderTurnedViewBaseline)->Unit(benchmark::kMicrosecond);

void BM_RenderTurnedView99_0_44(benchmark::State& state) { RenderIn(state, ViewAngles{99, 0, 44}); }
BENCHMARK(BM_RenderTurnedView99_0_44)->Unit(benchmark::kMicrosecond);

// Redraws ("r") at every roughness, in the first view of a landscape and
// in a turned one: rough landscapes have tall cells that nearer ones hide.
constexpr int16_t kGranularities[] = {0, 5, 30, 300, 32767};
constexpr ViewAngles kRedrawViews[] = {{0, 0, 0}, {11, 22, 33}};

void BM_Redraw(benchmark::State& state) {
  RenderIn(state, kRedrawViews[state.range(1)], static_cast<int16_t>(state.range(0)));
}
BENCHMARK(BM_Redraw)
    ->ArgNames({"granularity", "turned"})
    ->ArgsProduct({{0, 5, 30, 300, 32767}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// The views where rough landscapes cost the most: turned so that the tall
// cells lie across the screen as long slivers, each hiding behind nearer
// ones while its box reaches past the landscape's edge.  On both kernels.
constexpr ViewAngles kRoughViews[] = {
    {33, 0, 66}, {0, 99, 0}, {90, 0, 0}, {198, 66, 264}, {66, 99, 99}};

void BM_RedrawRoughView(benchmark::State& state) {
  const ViewAngles& v = kRoughViews[state.range(1)];
  RenderIn(state, v, static_cast<int16_t>(state.range(0)),
           state.range(2) ? RenderKernel::kBaseline : RenderKernel::kBest);
  state.SetLabel(std::to_string(v.aboutX) + "," + std::to_string(v.aboutY) + "," +
                 std::to_string(v.aboutZ));
}
BENCHMARK(BM_RedrawRoughView)
    ->ArgNames({"granularity", "view", "portable"})
    ->ArgsProduct({{300, 32767}, {0, 1, 2, 3, 4}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// A held "h" under --live: 36 turns of 11 degrees, each cleared and drawn.
void BM_LiveTurns(benchmark::State& state) {
  constexpr int kTurns = 36;
  const auto scene = StartUp(ViewAngles{0, 0, 0}, static_cast<int16_t>(state.range(0)));
  scene->Render();
  ViewAngles& angles = scene->view.viewAngles;
  for (auto _ : state) {
    for (int i = 0; i < kTurns; ++i) {
      angles.aboutY = static_cast<int16_t>((angles.aboutY - 11 + 360) % 360);
      ClearScreen(gFramebuffer);
      scene->Render();
    }
    benchmark::DoNotOptimize(DisplayMemory);
    benchmark::ClobberMemory();
  }
  // Seconds per redraw.
  state.counters["per_redraw"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kTurns,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LiveTurns)->ArgName("granularity")->Arg(30)->Arg(32767)->Unit(benchmark::kMillisecond);

// How much the roughest landscape costs against a common one, measured in
// one run: the median redraw at each granularity in the turned view, and
// the slowest median over granularity 30's.
static_assert(kGranularities[2] == 30);

void BM_RoughnessCostRatio(benchmark::State& state) {
  constexpr int kRedraws = 41;
  double medianUs[std::size(kGranularities)] = {};
  for (auto _ : state) {
    for (size_t g = 0; g < std::size(kGranularities); ++g) {
      const auto scene = StartUp(ViewAngles{11, 22, 33}, kGranularities[g]);
      scene->Render();
      double us[kRedraws];
      for (double& t : us) {
        const auto start = std::chrono::steady_clock::now();
        ClearScreen(gFramebuffer);
        scene->Render();
        benchmark::ClobberMemory();
        t = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count();
      }
      std::nth_element(us, us + kRedraws / 2, us + kRedraws);
      medianUs[g] = us[kRedraws / 2];
    }
  }
  for (size_t g = 0; g < std::size(kGranularities); ++g)
    state.counters["g" + std::to_string(kGranularities[g]) + "_us"] = medianUs[g];
  state.counters["slowest_over_g30"] =
      *std::max_element(std::begin(medianUs), std::end(medianUs)) / medianUs[2];
}
BENCHMARK(BM_RoughnessCostRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

// "3": the new picture over the old one, nothing cleared.
void BM_RenderOverTurnedView(benchmark::State& state) {
  const auto scene = StartUp(ViewAngles{11, 22, 33});
  for (auto _ : state) {
    scene->Render();
    benchmark::DoNotOptimize(DisplayMemory);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RenderOverTurnedView)->Unit(benchmark::kMicrosecond);

// What a user waits for after typing a granularity.
void BM_NewLandscapeAndFirstPicture(benchmark::State& state) {
  const auto scene = StartUp(ViewAngles{0, 0, 0});
  uint32_t seed = 1234;
  for (auto _ : state) {
    SeedRandom(scene->random, seed++);
    GenerateLandscape(scene->terrain, scene->random);
    ClearScreen(gFramebuffer);
    scene->Render();
    benchmark::DoNotOptimize(DisplayMemory);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_NewLandscapeAndFirstPicture)->Unit(benchmark::kMicrosecond);

void BM_FillQuadCell(benchmark::State& state) {
  uint8_t colour = 0;
  for (auto _ : state) {
    // A landscape cell as the cell drawing widens it: a few pixels each way.
    FillQuad(kWholeScreen, 99, 99, 103, 98, 104, 103, 98, 104, ++colour);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FillQuadCell);

void BM_FillQuadLarge(benchmark::State& state) {
  uint8_t colour = 0;
  for (auto _ : state) {
    FillQuad(kWholeScreen, -1, -1, 320, 50, 320, 200, -1, 150, ++colour);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FillQuadLarge)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace fl
