#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/driver.h"
#include "app/run_state.h"
#include "files/gif_recorder.h"
#include "files/glb_writer.h"
#include "files/stl_writer.h"
#include "gfx/palette.h"
#include "gfx/screen.h"
#include "pc/random.h"
#include "platform/headless.h"
#include "render/renderer.h"
#include "terrain/heightmap.h"
#include "terrain/solid.h"

namespace {

// The run's machine: headless, never asked for anything here.
fl::Platform& Machine() {
  static const std::unique_ptr<fl::Platform> machine =
      fl::CreateHeadlessPlatform(fl::PlatformConfig{});
  return *machine;
}

// A landscape of granularity 30 on the screen, in a palette of its own.
std::unique_ptr<fl::RunState> DrawLandscape() {
  auto run = std::make_unique<fl::RunState>(Machine());
  fl::StartUp(*run);
  run->view.eyePosition = fl::Point3{0.0, 0.0, -100.0};
  fl::SeedRandom(run->random, 4242);
  run->terrain.granularity = 30;
  fl::GenerateLandscape(run->terrain, run->random);
  for (int i = 0; i < 256; ++i) {
    fl::ColourRegisters[i] = {static_cast<uint8_t>(i & 63), static_cast<uint8_t>(i >> 2),
                              static_cast<uint8_t>(63 - (i & 63))};
    run->palette[i] = {fl::ColourRegisters[i].r, fl::ColourRegisters[i].g,
                       fl::ColourRegisters[i].b};
  }
  fl::ClearScreen(fl::gFramebuffer);
  fl::RenderLandscape(run->terrain.heightmap, run->view, run->clipWindow);
  return run;
}

std::string TempPath(const char* name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir != nullptr ? dir : "/tmp") + "/" + name + "-" + std::to_string(getpid());
}

// One recorded frame of colour cycling: a whole screen in new colours,
// written to the file.  The recording adds this 50 times a second.
void BM_RecordCyclingFrame(benchmark::State& state) {
  const auto run = DrawLandscape();
  const std::string path = TempPath("fl-bench.gif");
  std::string error;
  auto recorder = fl::GifRecorder::Create(path, error);
  if (!recorder) {
    state.SkipWithError(error.c_str());
    return;
  }
  double now = 0;
  recorder->Resume(now);
  for (auto _ : state) {
    fl::RotatePalette(run->palette, 1);
    now += fl::kRecordFrameMs;
    recorder->ShownUntil(now, fl::DisplayMemory, fl::ColourRegisters);
  }
  recorder->Finish(error);
  unlink(path.c_str());
}
BENCHMARK(BM_RecordCyclingFrame)->Unit(benchmark::kMicrosecond);

// A sample of a still picture only compares it with the frame before.
void BM_RecordStillSample(benchmark::State& state) {
  DrawLandscape();
  const std::string path = TempPath("fl-bench-still.gif");
  std::string error;
  auto recorder = fl::GifRecorder::Create(path, error);
  if (!recorder) {
    state.SkipWithError(error.c_str());
    return;
  }
  double now = 0;
  recorder->Resume(now);
  for (auto _ : state) {
    now += fl::kRecordFrameMs;
    recorder->ShownUntil(now, fl::DisplayMemory, fl::ColourRegisters);
  }
  recorder->Finish(error);
  unlink(path.c_str());
}
BENCHMARK(BM_RecordStillSample)->Unit(benchmark::kMicrosecond);

// {mesh}: both model files of one landscape, built and encoded.
void BM_EncodeModels(benchmark::State& state) {
  const auto run = DrawLandscape();
  const fl::Heightmap& map = run->terrain.heightmap;
  for (auto _ : state) {
    const fl::LandscapeModel model = fl::BuildLandscapeModel(map, fl::ColourRegisters);
    std::vector<uint8_t> glb;
    std::string error;
    benchmark::DoNotOptimize(fl::EncodeStl(fl::BuildLandscapeSolid(map)));
    benchmark::DoNotOptimize(fl::EncodeGlb(model.top, model.sides, glb, error));
  }
}
BENCHMARK(BM_EncodeModels)->Unit(benchmark::kMillisecond);

}  // namespace
