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
std::unique_ptr<fl::Platform> StartView() {
  fl::KeyScript script;
  std::string error;
  fl::ParseKeyScript("{wait 86400000}x", script, error);
  auto platform = fl::CreateHeadlessPlatform(fl::PlatformConfig{true, std::move(script), ""});
  fl::gPlatform = platform.get();
  fl::StartUp();
  fl::gGranularity = 40;
  fl::SeedRandom(5);
  fl::GenerateLandscape();
  fl::ClearScreen(fl::gFramebuffer);
  fl::RenderLandscape();
  return platform;
}

void BM_WholePlayback(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto platform = StartView();
    state.ResumeTiming();
    fl::ActOnKey('2');
    benchmark::DoNotOptimize(fl::gFramebuffer[0]);
    state.PauseTiming();
    state.counters["program_s"] = platform->NowMs() / 1000.0;
    fl::gPlatform = nullptr;
    platform.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_WholePlayback)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_IdleViewLoopPass(benchmark::State& state) {
  auto platform = StartView();
  for (auto _ : state) benchmark::DoNotOptimize(fl::ViewLoopPass());
  fl::gPlatform = nullptr;
}
BENCHMARK(BM_IdleViewLoopPass)->Unit(benchmark::kMicrosecond)->Iterations(100000);

}  // namespace
