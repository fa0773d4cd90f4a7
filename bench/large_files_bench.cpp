// Timing of the files beyond the screen: the view as a large picture (drawn,
// and drawn and written as PNG), and a whole playback rendered as sound.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "files/png_writer.h"
#include "files/tune_file.h"
#include "gfx/screen.h"
#include "pc/random.h"
#include "render/large_picture.h"
#include "render/renderer.h"
#include "sound/playback.h"
#include "terrain/heightmap.h"

namespace fl {
namespace {

struct Scene {
  TerrainState terrain;
  RandomGenerator random;
  ViewState view;
  ClipWindow clip{};
};

std::unique_ptr<Scene> Landscape(int16_t granularity) {
  auto s = std::make_unique<Scene>();
  InitGraphics(s->clip);
  s->view.projectionDistance = 100;
  s->view.eyePosition = Point3{0.0, 0.0, -100.0};
  s->view.viewAngles = ViewAngles{22, 11, 0};
  s->terrain.granularity = granularity;
  SeedRandom(s->random, 4242);
  GenerateLandscape(s->terrain, s->random);
  RenderLandscape(s->terrain.heightmap, s->view, s->clip);
  return s;
}

// Arguments: width, height, granularity.
void BM_LargePicture(benchmark::State& state) {
  const auto s = Landscape(static_cast<int16_t>(state.range(2)));
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * h);
  for (auto _ : state) {
    RenderLargePicture(s->terrain.heightmap, s->view, Canvas{pixels.data(), w, h},
                       LargePicturePixels(w, h));
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_LargePicture)
    ->Args({3840, 2880, 30})
    ->Args({3840, 2880, 300})
    ->Args({6400, 4800, 30})
    ->Unit(benchmark::kMillisecond);

// What {big 3840x2880} (F10's) costs in all: drawn and written as an indexed PNG.
void BM_LargePictureFile(benchmark::State& state) {
  const auto s = Landscape(30);
  const std::string path = "/tmp/fl-bench-picture.png";
  for (auto _ : state) {
    std::vector<uint8_t> pixels(3840u * 2880u);
    RenderLargePicture(s->terrain.heightmap, s->view, Canvas{pixels.data(), 3840, 2880},
                       kSquarePixels);
    std::string error;
    if (!WriteIndexedPng(path, 3840, 2880, pixels.data(), ColourRegisters, kSquarePixels, error))
      state.SkipWithError(error.c_str());
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_LargePictureFile)->Unit(benchmark::kMillisecond);

// The whole playback of a landscape (85 minutes of music at granularity 30)
// scored and written as a sound file; argument 0: WAV, 1: FLAC.
void BM_WholeTuneFile(benchmark::State& state) {
  const auto s = Landscape(30);
  const std::string path =
      state.range(0) == 0 ? "/tmp/fl-bench-tune.wav" : "/tmp/fl-bench-tune.flac";
  for (auto _ : state) {
    uint64_t endMs = 0;
    const std::vector<SpeakerEvent> score =
        ScoreOfPlayback(PlaybackState{}, s->terrain.heightmap, endMs);
    std::string error;
    if (!WriteTuneFile(path, score, endMs, error)) state.SkipWithError(error.c_str());
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_WholeTuneFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace fl
