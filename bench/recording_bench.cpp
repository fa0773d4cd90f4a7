#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "files/gif_recorder.h"
#include "files/glb_writer.h"
#include "files/stl_writer.h"
#include "gfx/palette.h"
#include "gfx/screen.h"
#include "pc/random.h"
#include "render/renderer.h"
#include "render/transform.h"
#include "terrain/heightmap.h"
#include "terrain/solid.h"

namespace {

// A landscape of granularity 30 on the screen, in a palette of its own.
void DrawLandscape() {
  fl::InitGraphics();
  fl::BuildSineTable();
  fl::gProjectionDistance = 100;
  fl::gEyePosition = fl::Point3{0.0, 0.0, -100.0};
  fl::gViewAngles = fl::ViewAngles{0, 0, 0};
  fl::SeedRandom(4242);
  fl::gGranularity = 30;
  fl::GenerateLandscape();
  for (int i = 0; i < 256; ++i) {
    fl::ColourRegisters[i] = {static_cast<uint8_t>(i & 63), static_cast<uint8_t>(i >> 2),
                              static_cast<uint8_t>(63 - (i & 63))};
    fl::gPalette[i] = {fl::ColourRegisters[i].r, fl::ColourRegisters[i].g,
                       fl::ColourRegisters[i].b};
  }
  fl::ClearScreen(fl::gFramebuffer);
  fl::RenderLandscape();
}

std::string TempPath(const char* name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir != nullptr ? dir : "/tmp") + "/" + name + "-" + std::to_string(getpid());
}

// One recorded frame of colour cycling: a whole screen in new colours,
// written to the file.  The recording adds this 50 times a second.
void BM_RecordCyclingFrame(benchmark::State& state) {
  DrawLandscape();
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
    fl::RotatePalette(1);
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
  DrawLandscape();
  for (auto _ : state) {
    const fl::LandscapeModel model = fl::BuildLandscapeModel(fl::gHeightmap, fl::ColourRegisters);
    std::vector<uint8_t> glb;
    std::string error;
    benchmark::DoNotOptimize(fl::EncodeStl(fl::BuildLandscapeSolid(fl::gHeightmap)));
    benchmark::DoNotOptimize(fl::EncodeGlb(model.top, model.sides, glb, error));
  }
}
BENCHMARK(BM_EncodeModels)->Unit(benchmark::kMillisecond);

}  // namespace
