// The driver's costs on the headless back end: a whole playback (an hour of
// program time) and one idle pass of the view loop.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/driver.h"
#include "app/key_table.h"
#include "gfx/screen.h"
#include "pc/random.h"
#include "platform/headless.h"
#include "render/renderer.h"
#include "sound/playback.h"
#include "terrain/heightmap.h"

namespace {

// A headless run whose script keeps it going for a day of program time.
struct View {
  std::unique_ptr<fl::Platform> platform;
  std::unique_ptr<fl::RunState> run;
};
View StartView() {
  fl::KeyScript script;
  std::string error;
  fl::ParseKeyScript("{wait 86400000}x", script, error);
  View view;
  view.platform = fl::CreateHeadlessPlatform(fl::PlatformConfig{true, std::move(script), nullptr});
  view.run = std::make_unique<fl::RunState>(*view.platform);
  fl::RunState& run = *view.run;
  fl::StartUp(run);
  run.terrain.granularity = 40;
  fl::SeedRandom(run.random, 5);
  fl::GenerateLandscape(run.terrain, run.random);
  fl::ClearScreen(fl::gFramebuffer);
  fl::RenderLandscape(run.terrain.heightmap, run.view, run.clipWindow);
  return view;
}

void BM_WholePlayback(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    View view = StartView();
    state.ResumeTiming();
    fl::ActOnKey(*view.run, '2');
    benchmark::DoNotOptimize(fl::gFramebuffer[0]);
    state.PauseTiming();
    state.counters["program_s"] = view.platform->NowMs() / 1000.0;
    view = View{};
    state.ResumeTiming();
  }
}
BENCHMARK(BM_WholePlayback)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_IdleViewLoopPass(benchmark::State& state) {
  View view = StartView();
  for (auto _ : state) benchmark::DoNotOptimize(fl::ViewLoopPass(*view.run));
}
BENCHMARK(BM_IdleViewLoopPass)->Unit(benchmark::kMicrosecond)->Iterations(100000);

}  // namespace
